/*
 * Rasterises small terrains into a height grid and checks the contour segments traced from it and
 * the interval chosen for it. The tracer reports each segment through a callback in grid units,
 * which the test turns back into world x with the layout's origin and step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "plot/Contours.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

TEST(Contours, PlaneRisingEastwardHasStraightNorthSouthLinesAtEveryLevel) {
  plot::Terrain plane = plottest::Plane(5.0, 0.0);
  // Height equals x, so the contour of level L must be the line x = L, and a segment's position
  // alone tells its level.
  for (Point3& p : plane.positions) p.z = p.x;
  const plot::GridLayout layout{-10.0, 10.0, 1.0, 21, 21};
  plot::HeightGrid grid;
  ASSERT_EQ(plottest::Why(plot::RasteriseTerrain(plane, layout, grid)), "");

  int segments = 0;
  std::map<double, int> perLevel;
  plot::TraceContours(grid, 1.0, 5, [&](float u0, float v0, float u1, float v1, bool index) {
    ++segments;
    const double x0 = layout.x0 + u0 * layout.step, x1 = layout.x0 + u1 * layout.step;
    EXPECT_NEAR(x0, x1, 1e-5);
    EXPECT_NEAR(x0, std::round(x0), 1e-5) << "a level is a multiple of the interval";
    EXPECT_NEAR(std::fabs(v1 - v0), 1.0, 1e-5) << "crosses its cell from north to south";
    EXPECT_EQ(index, std::lround(x0) % 5 == 0) << "at x " << x0;
    ++perLevel[std::round(x0)];
  });
  // Levels -4 to 5 (the lowest height, -5, is on no cell's inside), ten cells tall each.
  EXPECT_EQ(segments, 100);
  EXPECT_EQ(perLevel.size(), 10u);
  EXPECT_EQ(perLevel.begin()->first, -4.0);
}

TEST(Contours, IntervalIsRoundAndAbsentForFlatOrMissingTerrain) {
  const plot::GridLayout layout{-10.0, 10.0, 1.0, 21, 21};
  plot::HeightGrid grid;
  ASSERT_EQ(plottest::Why(plot::RasteriseTerrain(plottest::Pyramid(8.0, 130.0), layout, grid)), "");
  EXPECT_EQ(plot::ContourInterval(grid), 20.0);
  ASSERT_EQ(plottest::Why(plot::RasteriseTerrain(plottest::Plane(8.0, 3.0), layout, grid)), "");
  EXPECT_EQ(plot::ContourInterval(grid), 0.0);
  // The same grid is filled a third time, so heights left over from the plane would show up as
  // contours in the callback count below.
  ASSERT_EQ(plottest::Why(plot::RasteriseTerrain(plot::Terrain{}, layout, grid)), "");
  EXPECT_EQ(plot::ContourInterval(grid), 0.0);
  int calls = 0;
  plot::TraceContours(grid, 1.0, 5, [&](float, float, float, float, bool) { ++calls; });
  EXPECT_EQ(calls, 0);
}

} // namespace
