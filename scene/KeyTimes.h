#pragma once
// From key times in seconds, as scene files give them, to the host's ticks: the scene's frame
// rate, each track's ticks and the animation range. The same for every format; a format reads its
// keys into a KeyTimeLists and hands it over.
#include <cstddef>
#include <optional>
#include <vector>

#include "scene/FrameRate.h"
#include "scene/SceneDescription.h"

namespace scene {

/// Key times in seconds, one list per set of keys that tracks share: the channels of one flight
/// usually share theirs, and a list of a million times is checked and converted to ticks once.
struct KeyTimeLists {
  std::vector<KeyFloats> lists;
  std::vector<std::size_t> ofTrack; ///< the list of scene.tracks[t]
};

/// An Error when a rate asked for is not one the host keeps.
Status CheckRequestedRate(std::optional<FrameRate> fps);

/// Sets scene.framesPerSecond (requested when given, else the file's own rate when it states one
/// the host keeps, else the smallest candidate rate that puts every key on a frame), gives every
/// track its ticks from its list in `seconds` (which it empties), and sets the animation range:
/// the span of all keys rounded out to whole frames, or frames 0 to 100 without keys. Fov tracks
/// keep the values they have; a format whose files give vertical angles converts them afterwards.
/// An Error names the track whose key lies beyond the host's time range.
Status ApplyKeyTimes(SceneDescription& scene, KeyTimeLists& seconds, std::optional<FrameRate> requested,
                     std::optional<FrameRate> fileRate = std::nullopt);

} // namespace scene
