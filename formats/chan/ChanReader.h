#pragma once
// A .chan file's text as a scene: one camera, keyed at every line.
#include <string>
#include <string_view>

#include "formats/SceneFormat.h"

namespace chan {

/// The scene of one camera node named cameraName, at the root, with position and rotation tracks
/// (LINEAR) keyed at every data line and, when the lines give it, a field-of-view track. A line's
/// frame number is the host's frame number (time = frame / fps): the file has no rate, so the
/// rate is options.framesPerSecond, else the default rate (base::kDefaultFramesPerSecond). The vertical field of view becomes
/// the horizontal one at options.defaultAspect; a file without one keeps the host camera's
/// default, with a warning. An Error names the line and field of every fault: a malformed
/// number, a wrong count of fields, lines that disagree on giving a field of view, a frame that
/// does not come after the one before, no data lines at all.
base::Result<scene::SceneDescription> ReadChan(std::string_view text, const std::string& cameraName,
                                                  const formats::ReadOptions& options);

} // namespace chan
