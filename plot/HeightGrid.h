#pragma once
// The terrain's height sampled on a regular grid of the plan view: the one form of the terrain the
// drawing and the below-ground check read, so that a million triangles are visited once.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "plot/PlotInput.h"
#include "base/Result.h"

namespace plot {

/// Where the grid's nodes lie: node (column i, row j) is at world (x0 + i * step, y0 - j * step),
/// so row 0 is the northern edge and rows run south, as page rows do.
struct GridLayout {
  double x0 = 0.0;
  double y0 = 0.0;
  double step = 1.0;
  int columns = 0;
  int rows = 0;
};

/// Heights at the grid's nodes; NaN where no triangle covers a node. Where triangles overlap in
/// plan (caves, overhangs, bridges) a node keeps the highest surface.
class HeightGrid {
public:
  HeightGrid() = default;
  /// A grid of the given layout with every node empty.
  explicit HeightGrid(const GridLayout& layout);

  const GridLayout& Layout() const { return layout_; }
  /// The node's height, NaN when empty. No bounds check.
  float Node(int column, int row) const { return heights_[static_cast<std::size_t>(row) * layout_.columns + column]; }
  /// The ground's slope at the node (dz/dx east, dz/dy north) from the vertex normals interpolated
  /// across the triangle that gave its height; only when the grid was rasterised with normals.
  bool HasSlopes() const { return !slopes_.empty(); }
  float SlopeX(int column, int row) const { return slopes_[2 * (static_cast<std::size_t>(row) * layout_.columns + column)]; }
  float SlopeY(int column, int row) const { return slopes_[2 * (static_cast<std::size_t>(row) * layout_.columns + column) + 1]; }
  /// Whether any node holds a height.
  bool HasTerrain() const { return covered_ > 0; }
  /// Lowest and highest node heights; both 0 without terrain.
  float MinHeight() const { return minHeight_; }
  float MaxHeight() const { return maxHeight_; }

  /// Ground height under a world point: bilinear among the four surrounding nodes, with the
  /// weights of empty nodes left out, so that the edge of the terrain still has ground; nullopt
  /// outside the grid or where all four are empty.
  std::optional<float> HeightAt(double x, double y) const;

private:
  friend base::Status RasteriseTerrain(const Terrain&, const GridLayout&, HeightGrid&, std::span<const Point3>);
  void Finish();

  GridLayout layout_;
  std::vector<float> heights_;
  std::vector<float> slopes_;  ///< two a node, when rasterised with normals
  std::size_t covered_ = 0;
  float minHeight_ = 0.0f;
  float maxHeight_ = 0.0f;
};

/// Samples the terrain at every node of layout by scanline rasterisation of each triangle's plan
/// projection; triangles seen edge-on from above (walls) add nothing. Nodes on an edge two
/// triangles share are covered by both, so a closed surface leaves no cracks. Errors name the
/// triangle or vertex: an index outside positions, a coordinate that is not finite, an index count
/// that is not a multiple of three, normals given but not one a vertex. layout needs at least two
/// columns and two rows. With normals (SmoothNormals), the grid also holds the slopes they give.
base::Status RasteriseTerrain(const Terrain& terrain, const GridLayout& layout, HeightGrid& grid,
                                 std::span<const Point3> normals = {});

} // namespace plot
