/*
 * Rasterises small terrains onto a regular grid of nodes and checks the stored heights, or the
 * gaps, against what the shape's formula gives. A test builds a Terrain, passes it with a layout
 * to RasteriseTerrain and reads the filled HeightGrid back, by node or through HeightAt. Uncovered
 * nodes read as NaN, and HeightAt answers nullopt where there is no ground. Malformed terrains and
 * layouts go through a parameterised suite that looks for a fragment of the error text. In
 * UnitGrid, column 10 and row 10 cross at the origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "plot/HeightGrid.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

using plot::GridLayout;
using plot::HeightGrid;
using plot::RasteriseTerrain;

/// Nodes one unit apart from (-10, 10) at the north-west to (10, -10).
GridLayout UnitGrid() { return GridLayout{-10.0, 10.0, 1.0, 21, 21}; }

double NodeX(const GridLayout& s, int i) { return s.x0 + i * s.step; }
double NodeY(const GridLayout& s, int j) { return s.y0 - j * s.step; }

TEST(HeightGrid, TiltedPlaneGivesItsHeightAtEveryCoveredNodeAndNothingOutside) {
  plot::Terrain plane = plottest::Plane(5.0, 0.0);
  for (Point3& p : plane.positions) p.z = 0.5f * p.x + 0.25f * p.y + 3.0f;
  HeightGrid grid;
  ASSERT_EQ(plottest::Why(RasteriseTerrain(plane, UnitGrid(), grid)), "");
  const GridLayout& s = grid.Layout();
  for (int j = 0; j < s.rows; ++j) {
    for (int i = 0; i < s.columns; ++i) {
      const double x = NodeX(s, i), y = NodeY(s, j);
      // The bounds are inclusive: nodes exactly on the plane's border count as covered, so 11 x 11
      // of the 21 x 21 nodes carry a height.
      if (std::fabs(x) <= 5.0 && std::fabs(y) <= 5.0) {
        EXPECT_NEAR(grid.Node(i, j), 0.5 * x + 0.25 * y + 3.0, 1e-5) << "node at " << x << ", " << y;
      } else {
        EXPECT_TRUE(std::isnan(grid.Node(i, j))) << "node at " << x << ", " << y;
      }
    }
  }
  // The plane's lowest and highest corners fall on nodes, so the extremes are met exactly: -2.5 -
  // 1.25 + 3 = -0.75 and 2.5 + 1.25 + 3 = 6.75.
  EXPECT_FLOAT_EQ(grid.MinHeight(), 0.5f * -5 + 0.25f * -5 + 3.0f);
  EXPECT_FLOAT_EQ(grid.MaxHeight(), 0.5f * 5 + 0.25f * 5 + 3.0f);
}

TEST(HeightGrid, PyramidMatchesItsFacesIncludingTheNodesOnItsEdges) {
  constexpr double half = 8.0, height = 4.0;
  HeightGrid grid;
  ASSERT_EQ(plottest::Why(RasteriseTerrain(plottest::Pyramid(half, height), UnitGrid(), grid)), "");
  const GridLayout& s = grid.Layout();
  for (int j = 0; j < s.rows; ++j) {
    for (int i = 0; i < s.columns; ++i) {
      const double x = NodeX(s, i), y = NodeY(s, j);
      // The pyramid's level lines are squares, so the larger of |x| and |y| gives the height: at
      // (3, -6) r is 6 and the height 4 x (1 - 6/8) = 1. Nodes with |x| = |y| lie on the edge
      // between two faces.
      const double r = std::max(std::fabs(x), std::fabs(y));
      if (r <= half) {
        EXPECT_NEAR(grid.Node(i, j), height * (1.0 - r / half), 1e-5) << "node at " << x << ", " << y;
      } else {
        EXPECT_TRUE(std::isnan(grid.Node(i, j))) << "node at " << x << ", " << y;
      }
    }
  }
  EXPECT_FLOAT_EQ(grid.MaxHeight(), 4.0f);
}

TEST(HeightGrid, OverlappingSurfacesKeepTheHighestWhateverTheirOrder) {
  for (bool highFirst : {false, true}) {
    plot::Terrain floor = plottest::Plane(5.0, 0.0);
    plot::Terrain roof = plottest::Plane(3.0, 10.0);
    plot::Terrain& first = highFirst ? roof : floor;
    const plot::Terrain& second = highFirst ? floor : roof;
    // Taken before the insert, while it is still the number of first's own vertices. The second
    // surface's indices move up by it, so its index 2 becomes 6 after a four-vertex plane.
    const auto base = static_cast<std::uint32_t>(first.positions.size());
    first.positions.insert(first.positions.end(), second.positions.begin(), second.positions.end());
    for (std::uint32_t index : second.indices) first.indices.push_back(base + index);
    HeightGrid grid;
    ASSERT_EQ(plottest::Why(RasteriseTerrain(first, UnitGrid(), grid)), "");
    EXPECT_EQ(grid.HeightAt(0.0, 0.0), 10.0f);
    // (4, -4) lies beyond the roof's half width of 3, so the floor shows there.
    EXPECT_EQ(grid.HeightAt(4.0, -4.0), 0.0f);
  }
}

TEST(HeightGrid, JitteredMeshLeavesNoNodeUncovered) {
  // Shared edges at arbitrary slopes: a node on or next to one must land in some triangle.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
  constexpr int side = 12;
  plot::Terrain mesh;
  for (int j = 0; j <= side; ++j) {
    for (int i = 0; i <= side; ++i) {
      // Only interior vertices move sideways; the border keeps its place, so the mesh still fills
      // the square from -6 to 6 and a NaN node means a gap between triangles.
      const bool border = i == 0 || j == 0 || i == side || j == side;
      mesh.positions.emplace_back(-6.0f + i + (border ? 0.0f : jitter(random)),
                                  -6.0f + j + (border ? 0.0f : jitter(random)), jitter(random));
    }
  }
  for (std::uint32_t j = 0; j < side; ++j) {
    for (std::uint32_t i = 0; i < side; ++i) {
      const std::uint32_t a = j * (side + 1) + i, b = a + 1, c = a + side + 1, d = c + 1;
      mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
    }
  }
  // 258 nodes make 257 steps, so the grid spans the mesh's 12 units end to end, with about 21
  // nodes to a mesh cell each way.
  const GridLayout layout{-6.0, 6.0, 12.0 / 257.0, 258, 258};
  HeightGrid grid;
  ASSERT_EQ(plottest::Why(RasteriseTerrain(mesh, layout, grid)), "");
  int empty = 0;
  for (int j = 0; j < layout.rows; ++j) {
    for (int i = 0; i < layout.columns; ++i) empty += std::isnan(grid.Node(i, j)) ? 1 : 0;
  }
  EXPECT_EQ(empty, 0);
}

// The wall stands on y = 0, right on row 10 of the grid, yet seen from above it has no area; it
// must leave no heights and raise no error.
TEST(HeightGrid, WallsSeenEdgeOnAddNothing) {
  plot::Terrain wall;
  wall.positions = {{-5.0, 0.0, 0.0}, {5.0, 0.0, 0.0}, {0.0, 0.0, 8.0}};
  wall.indices = {0, 1, 2};
  HeightGrid grid;
  ASSERT_EQ(plottest::Why(RasteriseTerrain(wall, UnitGrid(), grid)), "");
  EXPECT_FALSE(grid.HasTerrain());
}

TEST(HeightGrid, EmptyTerrainIsNoErrorAndHasNoGround) {
  HeightGrid grid;
  ASSERT_EQ(plottest::Why(RasteriseTerrain(plot::Terrain{}, UnitGrid(), grid)), "");
  EXPECT_FALSE(grid.HasTerrain());
  EXPECT_EQ(grid.HeightAt(0.0, 0.0), std::nullopt);
  // With no covered node there is no minimum to report; the result is 0, not NaN.
  EXPECT_EQ(grid.MinHeight(), 0.0f);
}

TEST(HeightGrid, TerrainLargerThanTheGridCoversAllOfIt) {
  HeightGrid grid;
  ASSERT_EQ(plottest::Why(RasteriseTerrain(plottest::Plane(1000.0, 2.0), UnitGrid(), grid)), "");
  for (int j = 0; j < 21; ++j) {
    for (int i = 0; i < 21; ++i) ASSERT_EQ(grid.Node(i, j), 2.0f);
  }
}

TEST(HeightGrid, TerrainBillionsOfCellsAwayFillsTheGridWithItsHeights) {
  // A square whose diagonal passes billions of cells beside the grid: on the grid's rows one of its
  // triangles starts far past the last column, a span whose ends no int holds (once a crash).
  struct Case {
    double half, step, gridX;
  };
  // On the grid's rows the diagonal lies near x = 0: 3e9 columns from column 0 in the first case
  // and 1e5 / 1e-5 = 1e10 in the second, both past the 2147483647 of a 32-bit int.
  for (const Case c : {Case{1e10, 1.0, -3e9}, Case{2e6, 1e-5, -1e5}}) {
    plot::Terrain plane = plottest::Plane(c.half, 0.0);
    for (Point3& p : plane.positions) p.z = static_cast<float>(1e-3 * p.x + 2.0);
    const GridLayout layout{c.gridX, 10.0 * c.step, c.step, 21, 21};
    HeightGrid grid;
    ASSERT_EQ(plottest::Why(RasteriseTerrain(plane, layout, grid)), "");
    for (int j = 0; j < layout.rows; ++j) {
      for (int i = 0; i < layout.columns; ++i) {
        const double expected = 1e-3 * NodeX(layout, i) + 2.0;
        // The tolerance is relative because the heights can be large: near x = -3e9 they are about
        // -3e6, where neighbouring floats already lie 0.25 apart.
        ASSERT_NEAR(grid.Node(i, j), expected, 1e-6 * std::fabs(expected)) << c.half << ", node " << i << ", " << j;
      }
    }
  }
}

TEST(HeightGrid, ANodeRoundedIntoASliverTakesAHeightBetweenItsCorners) {
  // From the fuzz target: a triangle 1e34 long and a few 1e-34 wide where it crosses the grid's
  // column at x = 0, whose plane falls to -0.5 at the node (0, -9) just outside it.
  plot::Terrain sliver;
  sliver.positions = {{0.0f, -8.0f, 0.0f}, {-0.5f, -1.0374293e34f, 0.0f}, {2.2958874e-41f, 0.0f, 4.0f}};
  sliver.indices = {0, 1, 2};
  HeightGrid grid;
  ASSERT_EQ(plottest::Why(RasteriseTerrain(sliver, UnitGrid(), grid)), "");
  for (int j = 0; j < 21; ++j) {
    for (int i = 0; i < 21; ++i) {
      const float h = grid.Node(i, j);
      // Whether a node catches the sliver at all is left open; a height that is stored must lie
      // within the corners' 0 to 4.
      if (!std::isnan(h)) {
        EXPECT_TRUE(h >= 0.0f && h <= 4.0f) << "node " << i << ", " << j << ": " << h;
      }
    }
  }
}

TEST(HeightGrid, HeightAtInterpolatesAndFallsBackToTheCoveredCornersAtTheEdge) {
  plot::Terrain plane = plottest::Plane(5.0, 0.0);
  for (Point3& p : plane.positions) p.z = 2.0f * p.x - p.y;
  HeightGrid grid;
  ASSERT_EQ(plottest::Why(RasteriseTerrain(plane, UnitGrid(), grid)), "");
  EXPECT_NEAR(*grid.HeightAt(0.3, -0.7), 2.0 * 0.3 + 0.7, 1e-5);
  EXPECT_NEAR(*grid.HeightAt(5.0, 5.0), 5.0, 1e-5);
  // Between the last covered column (x = 5) and the empty one (x = 6): the covered corners only.
  EXPECT_NEAR(*grid.HeightAt(5.5, 0.0), 10.0, 1e-5);
  EXPECT_EQ(grid.HeightAt(7.5, 0.0), std::nullopt);   // all four corners empty
  EXPECT_EQ(grid.HeightAt(10.5, 0.0), std::nullopt);  // outside the grid
  // NaN fails every ordered comparison, so a bounds check that only rejects x < low or x > high
  // would let it through.
  EXPECT_EQ(grid.HeightAt(NAN, 0.0), std::nullopt);
}

// One malformed input. GoogleTest takes name as the test's suffix, so it must be unique and made
// of letters, digits or underscores; message is the part of the error that must appear.
struct BrokenTerrain {
  const char* name;
  plot::Terrain terrain;
  GridLayout layout;
  const char* message;
};

void PrintTo(const BrokenTerrain& c, std::ostream* os) { *os << c.name; }

class HeightGridErrors : public testing::TestWithParam<BrokenTerrain> {};

TEST_P(HeightGridErrors, NameWhatIsWrong) {
  HeightGrid grid;
  const std::string error = plottest::Why(RasteriseTerrain(GetParam().terrain, GetParam().layout, grid));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

plot::Terrain WithIndices(std::vector<std::uint32_t> indices) {
  plot::Terrain t = plottest::Plane(1.0, 0.0);
  t.indices = std::move(indices);
  return t;
}

plot::Terrain WithNanVertex() {
  plot::Terrain t = plottest::Plane(1.0, 0.0);
  // x and y stay finite, so a check of the ground position alone would miss this.
  t.positions[2].z = NAN;
  return t;
}

// Counting starts at 0: in the first case triangle 0 is sound and triangle 1 names vertex 7 where
// 0 to 3 exist. The last layout has 1 column and 5 rows, and the message gives columns first.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeightGridErrors,
    testing::Values(BrokenTerrain{"IndexPastTheVertices", WithIndices({0, 1, 2, 0, 2, 7}), UnitGrid(),
                                  "triangle 1 refers to vertex 7 of 4"},
                    BrokenTerrain{"IndexCountNotTriangles", WithIndices({0, 1, 2, 3}), UnitGrid(),
                                  "4 triangle indices, not a multiple of 3"},
                    BrokenTerrain{"VertexNotFinite", WithNanVertex(), UnitGrid(), "vertex 2 is not finite"},
                    BrokenTerrain{"GridOfOneColumn", plottest::Plane(1.0, 0.0), GridLayout{0, 0, 1, 1, 5},
                                  "1 x 5 nodes"}),
    [](const testing::TestParamInfo<BrokenTerrain>& info) { return info.param.name; });

} // namespace
