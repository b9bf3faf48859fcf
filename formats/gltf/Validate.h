#pragma once
// Structural checks of a loaded file, so that nothing later indexes out of range or reads past
// a buffer. Run once per load; each fault is an Error naming the object and the value.
#include <nlohmann/json.hpp>

#include "runtime/util/Result.h"

namespace tinygltf {
class Model;
}

namespace gltf {

using runtime::Error;
using runtime::Result;
using runtime::Status;

/// Checks every cross-reference by index (scenes, nodes and their hierarchy, meshes, skins,
/// cameras, materials, textures, images, animation samplers), every accessor's bounds and the
/// camera parameters the host uses. Animation channels are checked where they are read.
Status ValidateModel(const tinygltf::Model& model, const nlohmann::ordered_json& json);

} // namespace gltf
