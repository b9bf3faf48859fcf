#pragma once
// The triangles of a file's mesh nodes, for drawing the ground under a flight. Only read when the
// caller asks for meshes: export and import never look at them.
#include <cstddef>

#include "base/Result.h"
#include "formats/gltf/Document.h"
#include "scene/SceneDescription.h"

namespace gltf {

/// Most triangles ReadMeshes takes from one file, over all its mesh nodes (a mesh shown by two
/// nodes counts twice); vertices may number three times as many. Without indices a mesh takes
/// three times the memory while it is read.
using scene::kMaxMeshTriangles;

/// Adds to scene.meshes, for each node of scene.nodes of kind Mesh, the triangles of its mesh's
/// primitives of mode TRIANGLES (the default mode): the POSITION accessor's vertices and the
/// indices accessor's values, or the vertices taken in threes when there are none. Primitives of
/// other modes (points, lines, strips, fans), without POSITION or compressed by an extension are
/// left out with a warning in scene.warnings, once per mesh. Errors name the mesh, primitive and
/// accessor: a POSITION that is not VEC3, indices that are not unsigned integer scalars, an index
/// beyond the vertices, a count that is not a multiple of three, more than maxTriangles triangles
/// (or three times as many vertices) in all.
base::Status ReadMeshes(const Document& doc, scene::SceneDescription& scene,
                           std::size_t maxTriangles = kMaxMeshTriangles);

} // namespace gltf
