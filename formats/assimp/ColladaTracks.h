#pragma once
// The Collada facts in the forms the scene reader takes from assimp: a node's animation as
// assimp's position, rotation and scale keys, and a camera's lens and field-of-view track.
#include <memory>

#include <assimp/anim.h>

#include "formats/assimp/ColladaFacts.h"
#include "scene/SceneDescription.h"

namespace assimp {

/// The node's local transforms split as assimp splits a node's matrix, one key per time, the
/// times in seconds (one tick a second).
std::unique_ptr<aiNodeAnim> NodeAnimOf(const ColladaNodeAnimation& animation);

/// The camera's xfov (horizontal) or yfov (vertical) track in radians, on scene camera `camera`,
/// and its key times in seconds. A vertical track still has to be turned into horizontal angles
/// (scene::ConvertFovTrack) once its ticks are known.
scene::Track FovTrackOf(const ColladaFovAnimation& animation, int camera, scene::KeyFloats& seconds);

} // namespace assimp
