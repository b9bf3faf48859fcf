/*
 * Gathers the meshes of each node in context.meshNodes into one indexed triangle list per node, in
 * the node's own space. A first pass only adds up sizes, so an oversized scene is refused before
 * any vertex is copied; the second copies positions and splits faces into triangles. An error
 * leaves the nodes already finished in context.out.meshes.
 */
#include "formats/assimp/MeshReader.h"

#include "formats/assimp/ReadContext.h"

namespace assimp::reader {

using base::Error;
using base::Status;

Status ReadMeshes(ReadContext& context) {
  const aiScene& file = context.file;
  std::size_t triangles = 0, vertices = 0;
  for (const auto& [index, node] : context.meshNodes) {
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
      if (node->mMeshes[m] >= file.mNumMeshes) continue;
      const aiMesh& mesh = *file.mMeshes[node->mMeshes[m]];
      vertices += mesh.mNumVertices;
      for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        // A face of n corners makes n - 2 triangles: a quad adds 2, points and lines none. A mesh
        // shared by several nodes counts once per use, as it is copied for each.
        if (mesh.mFaces[f].mNumIndices >= 3) triangles += mesh.mFaces[f].mNumIndices - 2;
      }
    }
  }
  if (triangles > scene::kMaxMeshTriangles || vertices > 3 * scene::kMaxMeshTriangles) {
    return Error{"the scene's meshes hold " + std::to_string(triangles) + " triangles and " + std::to_string(vertices) +
                 " vertices, more than " + std::to_string(scene::kMaxMeshTriangles) + " triangles (or " +
                 std::to_string(3 * scene::kMaxMeshTriangles) + " vertices); a terrain this large is not read"};
  }
  for (const auto& [index, node] : context.meshNodes) {
    scene::MeshGeometry geometry;
    geometry.node = index;
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
      if (node->mMeshes[m] >= file.mNumMeshes) continue;
      const aiMesh& mesh = *file.mMeshes[node->mMeshes[m]];
      // Face indices restart at 0 in each mesh: after a first mesh of 8 vertices, corner 2 of the
      // second becomes 10.
      const auto base = static_cast<std::uint32_t>(geometry.positions.size());
      for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        const aiVector3D& p = mesh.mVertices[v];
        if (!Finite(p)) {
          return Error{"mesh " + Quoted(mesh.mName.C_Str()) + " of node " + Quoted(node->mName.C_Str()) + ": vertex " +
                       std::to_string(v) + " is not finite"};
        }
        geometry.positions.emplace_back(p.x, p.y, p.z);
      }
      for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // Fans around corner 0, keeping the winding: a quad gives (0, 1, 2) and (0, 2, 3).
        for (unsigned k = 2; k < face.mNumIndices; ++k) {
          for (unsigned corner : {face.mIndices[0], face.mIndices[k - 1], face.mIndices[k]}) {
            // Checked before base is added, since a bad index could otherwise land on another
            // mesh's vertex.
            if (corner >= mesh.mNumVertices) {
              return Error{"mesh " + Quoted(mesh.mName.C_Str()) + " of node " + Quoted(node->mName.C_Str()) + ": face " +
                           std::to_string(f) + " names vertex " + std::to_string(corner) + " of " +
                           std::to_string(mesh.mNumVertices)};
            }
            geometry.indices.push_back(base + corner);
          }
        }
      }
    }
    if (!geometry.indices.empty()) context.out.meshes.push_back(std::move(geometry));
  }
  return {};
}

} // namespace assimp::reader
