#pragma once
// Animation channels, KHR_animation_pointer channels included, every one read from the JSON.
#include <vector>

#include "base/Result.h"
#include "formats/gltf/Document.h"
#include "formats/gltf/SceneReader.h"
#include "scene/KeyTimes.h"
#include "scene/SceneDescription.h"

namespace gltf {

using base::Error;
using base::Result;
using base::Status;

// The format-neutral scene this format reads into.
using namespace ::scene;

/// Appends one Track per applied channel to scene.tracks, with its key times in seconds in
/// `seconds`, one list per key-time accessor (the ticks still empty, for ApplyKeyTimes). nodeIndex maps a file node to its index in scene.nodes
/// (-1: not in the scene); cameraUsers maps a file camera to the scene cameras made from it.
Status ReadAnimations(const Document& doc, const ReadOptions& options, const std::vector<int>& nodeIndex,
                      const std::vector<std::vector<int>>& cameraUsers, SceneDescription& scene,
                      KeyTimeLists& seconds);

} // namespace gltf
