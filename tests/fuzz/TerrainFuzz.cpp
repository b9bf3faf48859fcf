// The plot's terrain rasteriser on arbitrary triangles and grids: the bytes give the grid's
// placement and size, then vertices (three floats each) and indices, which may point anywhere.
// Checks besides the sanitizers: a grid that rasterises holds, at every covered node, a height
// within the range of the vertices' heights; HeightAt answers within it too.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "plot/HeightGrid.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  plot::GridLayout layout;
  layout.x0 = in.Next<double>();
  layout.y0 = in.Next<double>();
  layout.step = in.Next<double>();
  // Up to 256 x 256 nodes: the rasteriser's cost is the triangles' area in nodes.
  layout.columns = 2 + in.Next<std::uint8_t>() % 255;
  layout.rows = 2 + in.Next<std::uint8_t>() % 255;
  if (!std::isfinite(layout.x0) || !std::isfinite(layout.y0) || !std::isfinite(layout.step)) return 0;

  plot::Terrain terrain;
  const std::size_t vertices = in.Next<std::uint8_t>();
  for (std::size_t k = 0; k < vertices; ++k) {
    const float x = in.Next<float>(), y = in.Next<float>(), z = in.Next<float>();
    terrain.positions.emplace_back(x, y, z);
  }
  while (in.Left() >= 1) terrain.indices.push_back(in.Next<std::uint8_t>());

  plot::HeightGrid grid;
  if (!plot::RasteriseTerrain(terrain, layout, grid)) return 0;
  float low = std::numeric_limits<float>::infinity(), high = -low;
  for (const Point3& p : terrain.positions) {
    low = std::min(low, p.z);
    high = std::max(high, p.z);
  }
  // Heights interpolate their triangle's corners; rounding may step a little outside.
  const double slack = 1e-3 * std::max({1.0, std::fabs(double(low)), std::fabs(double(high))});
  for (int j = 0; j < layout.rows; ++j) {
    for (int i = 0; i < layout.columns; ++i) {
      const float h = grid.Node(i, j);
      if (std::isnan(h)) continue;
      FUZZ_CHECK(h >= low - slack && h <= high + slack, "node %d, %d: %g outside %g to %g", i, j, h, low, high);
    }
  }
  for (double t : {0.0, 0.37, 0.5, 1.0}) {
    const double x = layout.x0 + t * (layout.columns - 1) * layout.step;
    const double y = layout.y0 - t * (layout.rows - 1) * layout.step;
    if (const std::optional<float> h = grid.HeightAt(x, y)) {
      FUZZ_CHECK(*h >= low - slack && *h <= high + slack, "HeightAt(%g, %g) = %g outside %g to %g", x, y, *h, low, high);
    }
  }
  return 0;
}
