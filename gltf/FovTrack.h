#pragma once
// A camera's yfov track as the host's horizontal field-of-view track.
#include "gltf/SceneDescription.h"

namespace gltf {

/// Turns a Fov track read with vertical angles (and its ticks set) into horizontal ones at
/// width / height = aspect. The map is not linear, so a LINEAR or CUBICSPLINE track becomes a
/// LINEAR one keyed at every frame of ticksPerFrame between its first and last key (and at every
/// key): at those ticks the host gives exactly the horizontal field of the glTF curve. STEP
/// tracks keep their keys.
void ConvertFovTrack(Track& track, double aspect, int ticksPerFrame);

} // namespace gltf
