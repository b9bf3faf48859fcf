#pragma once
// The ground a plot draws under a flight: a scene's mesh triangles placed in the host's world.
#include <cstddef>
#include <vector>

#include "base/Result.h"
#include "host/geometry/Interval.h"
#include "plot/PlotInput.h"
#include "scene/SceneDescription.h"

namespace runtime {
class Node;
}

namespace plot {

/// A terrain and what it was made of, for the tool's messages.
struct SceneTerrain {
  Terrain terrain;
  int meshes = 0;              ///< mesh nodes that gave triangles
  std::size_t triangles = 0;
};

/// The meshes (taken: their tables move into the terrain) in the host's world at time t: each one's
/// positions through the world transform of its node's runtime node, nodes[mesh.node]. BuildScene
/// creates the runtime nodes in the description's order, so for a scene built from one
/// description alone, nodes is runtime::Scene::Nodes(). An Error when a mesh names a node that
/// nodes does not hold, or the triangles outgrow 32-bit indices.
base::Result<SceneTerrain> TerrainFromScene(std::vector<scene::MeshGeometry>&& meshes,
                                               const std::vector<runtime::Node*>& nodes, TimeValue t);

} // namespace plot
