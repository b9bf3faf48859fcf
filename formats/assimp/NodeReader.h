#pragma once
// The nodes of an assimp scene into the description, in assimp's order (depth first), each camera
// placed on its node.
#include "base/Result.h"

namespace assimp::reader {

struct ReadContext;

/// Fills context.out.nodes (and the frames, names and mesh nodes the later steps need) from the
/// file's node tree, below a folded root. Pivot helpers whose rotation assimp also bakes into the
/// keys are left out. Errors: a camera or transform that cannot be read, naming it.
base::Status ReadNodes(ReadContext& context);

} // namespace assimp::reader
