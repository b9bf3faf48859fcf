#pragma once
// The triangles of an assimp scene's mesh nodes, for the plot's terrain.
#include "base/Result.h"

namespace assimp::reader {

struct ReadContext;

/// The triangles of the mesh nodes, in each node's own frame (the file's axes, as its children's
/// transforms are), into context.out.meshes. Polygons are cut into fans from their first corner
/// (exact for the convex faces terrains are made of); points and lines are left out. Refused
/// beyond scene::kMaxMeshTriangles triangles, counted before anything is copied; a vertex that is
/// not finite or a face naming a vertex the mesh lacks is an error naming mesh and node.
base::Status ReadMeshes(ReadContext& context);

} // namespace assimp::reader
