#pragma once
// Animation channels, KHR_animation_pointer channels included (tinygltf 2.7.0 drops those, so
// every channel is read from the JSON).
#include <vector>

#include "gltf/Document.h"
#include "gltf/Result.h"
#include "gltf/SceneDescription.h"
#include "gltf/SceneReader.h"

namespace gltf {

/// Appends one Track per applied channel to scene.tracks, with key times in seconds in
/// `seconds` (one list per track, the ticks still empty). nodeIndex maps a file node to its
/// index in scene.nodes (-1: not in the scene); cameraUsers maps a file camera to the scene
/// cameras made from it.
Status ReadAnimations(const Document& doc, const ReadOptions& options, const std::vector<int>& nodeIndex,
                      const std::vector<std::vector<int>>& cameraUsers, SceneDescription& scene,
                      std::vector<std::vector<float>>& seconds);

} // namespace gltf
