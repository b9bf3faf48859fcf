/*
 * Runs the cut finder over small synthetic flights and compares the frame indices it returns with
 * those where the shot really breaks. Each builder starts from evenly spaced points, or from a
 * held position, and adds one disturbance. Pairs of similar flights mark the boundary between
 * motion and a cut, such as turns of 80 and 120 degrees.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plot/Cuts.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

struct CutCase {
  const char* name;
  plot::Flight flight;
  std::vector<std::size_t> cuts;
};

/// n frames moving east by step each frame from x0.
std::vector<Point3> Line(int n, double step, double x0 = 0.0) {
  std::vector<Point3> points;
  for (int k = 0; k < n; ++k) points.emplace_back(x0 + k * step, 0.0, 10.0);
  return points;
}

plot::Flight Turning(float degrees) {
  plot::Flight flight = plottest::FlightThrough(Line(10, 1.0));
  const float a = degrees * 3.14159265f / 180.0f;
  for (std::size_t k = 5; k < 10; ++k) flight.frames[k].viewDirection = Point3(std::sin(a), std::cos(a), 0.0f);
  return flight;
}

plot::Flight Teleporting() {
  std::vector<Point3> points = Line(20, 1.0);
  // Frames 10 to 19 are all shifted, so the only break is the 50-unit step into frame 10, against
  // 1 unit per frame elsewhere.
  for (std::size_t k = 10; k < 20; ++k) points[k].y += 50.0f;
  return plottest::FlightThrough(points);
}

plot::Flight HoldingThenMoving() {
  std::vector<Point3> points(10, Point3(0.0, 0.0, 10.0));
  // The line begins at x = 3, one full step from the held point, so the flight moves off at its
  // steady speed and the hold is the only irregularity.
  for (const Point3& p : Line(10, 3.0, 3.0)) points.push_back(p);
  return plottest::FlightThrough(points);
}

plot::Flight TwoStaticShots() {
  std::vector<Point3> points(10, Point3(0.0, 0.0, 10.0));
  // The second position lies about 47 units away, and nothing moves on either side of that step.
  points.insert(points.end(), 10, Point3(40.0, 25.0, 10.0));
  return plottest::FlightThrough(points);
}

plot::Flight SparseFrames() {
  // Frame 100 comes 91 frames after frame 9 and 91 units further: the same speed.
  plot::Flight flight = plottest::FlightThrough(Line(10, 1.0));
  plot::FlightFrame last = flight.frames.back();
  last.frame = 100;
  last.position.x = 100.0f;
  flight.frames.push_back(last);
  return flight;
}

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class Cuts : public testing::TestWithParam<CutCase> {};

TEST_P(Cuts, AreFoundWhereTheShotBreaks) { EXPECT_EQ(plot::FindCuts(GetParam().flight), GetParam().cuts); }

INSTANTIATE_TEST_SUITE_P(
    Flights, Cuts,
    testing::Values(CutCase{"SteadyFlight", plottest::FlightThrough(Line(10, 1.0)), {}},
                    CutCase{"TurnOf80Degrees", Turning(80.0f), {}},
                    CutCase{"TurnOf120Degrees", Turning(120.0f), {5}},
                    CutCase{"PositionJump", Teleporting(), {10}},
                    CutCase{"HoldThenMoveOff", HoldingThenMoving(), {}},
                    CutCase{"StaticShotThenAnother", TwoStaticShots(), {10}},
                    CutCase{"SparseFramesAtTheSameSpeed", SparseFrames(), {}},
                    CutCase{"OneFrame", plottest::FlightThrough(Line(1, 1.0)), {}}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

} // namespace
