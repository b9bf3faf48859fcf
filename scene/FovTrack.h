#pragma once
// A camera's yfov track as the host's horizontal field-of-view track.
#include "scene/SceneDescription.h"

namespace scene {

/// Turns a Fov track read with vertical angles (and its ticks set) into horizontal ones at
/// width / height = aspect. The map is not linear, so a LINEAR or CUBICSPLINE track becomes a
/// LINEAR one keyed at every frame of ticksPerFrame between its first and last key (and at every
/// key): at those ticks the host gives exactly the horizontal field of the glTF curve. STEP
/// tracks keep their keys, and so does a track longer than kMaxFovFrames (a small file must not
/// ask for gigabytes of keys): it becomes LINEAR through its converted keys, and the function
/// returns false to say that between them the field is only close to the file's.
bool ConvertFovTrack(Track& track, double aspect, int ticksPerFrame);

/// The most frames a yfov track is keyed at: over 4 hours at 60 frames a second.
inline constexpr long long kMaxFovFrames = 1 << 20;

} // namespace scene
