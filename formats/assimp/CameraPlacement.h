#pragma once
// A camera of an assimp scene placed in the description: its lens, and its frame (assimp's
// position, look-at and up within its node) turned into the host camera's, on the node itself or
// on a child of it.
#include <assimp/scene.h>

#include <optional>

#include "base/Result.h"
#include "formats/assimp/ReadContext.h"

namespace assimp::reader {

/// Makes the node d (or, where the camera's frame cannot be folded into the node's transform, a
/// child of it, which is returned) camera `index` of the file, adding its description to
/// context.out.cameras and the turn to frame. Errors: a view or up direction that is not one, a
/// field of view outside 0 to 180 degrees, naming the camera.
base::Result<std::optional<scene::NodeDescription>> PlaceCamera(ReadContext& context, const aiCamera& c, unsigned index,
                                                               const aiNode& node, scene::NodeDescription& d,
                                                               NodeFrame& frame);

} // namespace assimp::reader
