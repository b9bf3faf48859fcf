/*
 * Joins a scene's meshes into one terrain with a single vertex table and a single index table. A
 * first pass checks every node number and counts the vertices, so an error returns before any mesh
 * is moved from. The second pass appends each mesh, shifts its indices and transforms its vertices
 * to world space.
 */
#include "plot/TerrainFromScene.h"

#include <cstdint>
#include <limits>
#include <string>

#include "runtime/scene/Node.h"

namespace plot {

base::Result<SceneTerrain> TerrainFromScene(std::vector<scene::MeshGeometry>&& meshes,
                                               const std::vector<runtime::Node*>& nodes, TimeValue t) {
  SceneTerrain out;
  std::size_t positions = 0, indices = 0;
  for (const scene::MeshGeometry& mesh : meshes) {
    if (mesh.node < 0 || static_cast<std::size_t>(mesh.node) >= nodes.size()) {
      return base::Error{"mesh of node " + std::to_string(mesh.node) + ": the scene has " +
                            std::to_string(nodes.size()) + " nodes"};
    }
    positions += mesh.positions.size();
    indices += mesh.indices.size();
  }
  // Keeps base + i below within 32 bits.
  if (positions > std::numeric_limits<std::uint32_t>::max()) {
    return base::Error{"the meshes hold " + std::to_string(positions) + " vertices, more than a plot indexes"};
  }
  Terrain& terrain = out.terrain;
  for (scene::MeshGeometry& mesh : meshes) {
    const Matrix3 worldFromMesh = nodes[static_cast<std::size_t>(mesh.node)]->GetWorldTransform(t);
    const std::size_t base = terrain.positions.size();
    if (base == 0 && terrain.indices.empty()) {
      // The first mesh (the usual terrain is one) is taken over whole; the others join it.
      terrain.positions = std::move(mesh.positions);
      terrain.indices = std::move(mesh.indices);
      // Reserved after the move, which replaces the table and its capacity.
      terrain.positions.reserve(positions);
      terrain.indices.reserve(indices);
    } else {
      terrain.positions.insert(terrain.positions.end(), mesh.positions.begin(), mesh.positions.end());
      // Indices count from the mesh's own first vertex: with 4 vertices already present, index 2
      // becomes 6.
      for (std::uint32_t i : mesh.indices) terrain.indices.push_back(static_cast<std::uint32_t>(base + i));
    }
    // Frees each source mesh once copied, limiting peak memory.
    mesh = {};
    // Starts at base so that earlier meshes are not transformed twice.
    for (std::size_t k = base; k < terrain.positions.size(); ++k) terrain.positions[k] = terrain.positions[k] * worldFromMesh;
    ++out.meshes;
  }
  out.triangles = terrain.indices.size() / 3;
  meshes.clear();
  return out;
}

} // namespace plot
