#pragma once
// A node's transform and keys from assimp's values into the description's: root nodes through
// the world change, a camera's node through the turn into the host's camera frame.
#include <assimp/scene.h>

#include <string>

#include "base/Result.h"
#include "formats/assimp/ReadContext.h"

namespace assimp::reader {

/// A translation of the node (a key or its rest value) in the description's frame.
Point3 Translation(const scene::WorldFrame& world, const NodeFrame& f, const aiVector3D& v);
/// A rotation of the node in the description's frame; q is normalized.
Quat Rotation(const scene::WorldFrame& world, const NodeFrame& f, const Quat& q);
/// A scale of the node in the description's frame: permuted by the camera's turn, scaled to
/// metres at a root.
Point3 Scale(const scene::WorldFrame& world, const NodeFrame& f, const aiVector3D& v);

/// The node's rest transform m, split into translation, rotation and scale (a mirror goes into the
/// x scale; a shear cannot be kept and is said so in context.out.warnings). Errors: a transform
/// that is not finite or leaves single precision in metres, naming the node.
base::Status SetTransform(ReadContext& context, const aiMatrix4x4& m, const std::string& name, const NodeFrame& frame,
                          scene::NodeDescription& d);

} // namespace assimp::reader
