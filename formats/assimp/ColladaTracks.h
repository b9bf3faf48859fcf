#pragma once
// The Collada facts in the forms the scene reader takes from assimp: a node's animation as
// assimp's position, rotation and scale keys, and a camera's lens and field-of-view track.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <assimp/anim.h>

#include "formats/assimp/ColladaFacts.h"
#include "scene/KeyTimes.h"
#include "scene/SceneDescription.h"

namespace assimp {

/// The node's local transforms split as assimp splits a node's matrix, one key per time, the
/// times in seconds (one tick a second).
std::unique_ptr<aiNodeAnim> NodeAnimOf(const ColladaNodeAnimation& animation);

/// Sets the camera's projection, angle and aspect from the optics the file states (their sizes in
/// units of `metre` metres). Returns what was assumed where the file says too little, or nothing.
std::string SetLens(scene::CameraDescription& cam, const ColladaCamera& stated, double metre, double defaultAspect);

/// Adds an xfov or yfov track, in radians, to out.tracks for every scene camera whose Collada
/// camera the file animates, its key times to seconds; a lone key sets the camera's angle
/// instead. Where both are animated, xfov gives the angle across and yfov, which could only
/// change the picture's aspect, is left out with a warning, as is an orthographic camera's
/// angle. Returns the yfov tracks' indices in out.tracks, for ConvertVerticalFovTracks.
std::vector<std::size_t> AddFovTracks(const ColladaFacts& facts, const std::map<int, const ColladaCamera*>& cameraOf,
                                      scene::SceneDescription& out, scene::KeyTimeLists& seconds);

/// Turns the yfov tracks (their ticks set) into horizontal angles at their cameras' aspects.
void ConvertVerticalFovTracks(scene::SceneDescription& out, const std::vector<std::size_t>& tracks);

} // namespace assimp
