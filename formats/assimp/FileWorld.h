#pragma once
// The world of an assimp scene in host terms: the axes and unit its file states (FBX) or assimp's
// own (Collada), with a root node that only turns and scales that world folded in. The algebra is
// scene/Axes'; this reads the file's side of it.
#include <assimp/scene.h>

#include "base/Result.h"
#include "scene/Axes.h"

namespace assimp::reader {

struct ReadContext;

/// An FBX file's world as its GlobalSettings state it (assimp keeps them as metadata and leaves
/// the scene in the file's frame). Errors: axes that are not a right-handed frame, a unit that is
/// not a length.
base::Result<scene::WorldFrame> FbxWorld(const aiScene& s);

/// Sets context.world from the file, folding in a root node that holds nothing but an axis change
/// (context.rootFolded). Needs the channels found.
base::Status FindWorld(ReadContext& context);

} // namespace assimp::reader
