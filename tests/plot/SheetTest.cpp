/*
 * Checks the page layout and per-frame facts that plot::Sheet works out from a flight, a terrain
 * and options. Good input goes through Prepare first and the getters are read afterwards. Results
 * that name frames use two numberings: below-ground ranges carry frame numbers, while ticks,
 * wedges and labels carry indices into Frames().frames. The last part gives Prepare one broken
 * input at a time and looks for the expected words in its error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "plot/NiceNumber.h"
#include "plot/Sheet.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

using plot::FrameRange;

// ASSERT cannot be used in a function that returns a value, so a failed Prepare is only recorded
// and the test goes on with that sheet.
plot::Sheet Prepared(const plot::Flight& flight, const plot::Terrain& terrain, plot::SheetOptions options = {}) {
  plot::Sheet sheet;
  EXPECT_EQ(plottest::Why(sheet.Prepare(flight, terrain, options)), "");
  return sheet;
}

/// 100 frames along the X axis over [-90, 90], at z = 10 except where heights says otherwise.
plot::Flight AlongX(const std::map<int, float>& heights, int n = 100, double from = -90.0, double to = 90.0) {
  std::vector<Point3> points;
  for (int k = 0; k < n; ++k) {
    const auto height = heights.find(k);
    // Dividing by n - 1 puts the first frame on from and the last on to, so n must be at least 2.
    points.emplace_back(from + (to - from) * k / (n - 1), 0.0, height == heights.end() ? 10.0 : double(height->second));
  }
  return plottest::FlightThrough(points);
}

TEST(SheetBelowGround, FramesUnderAPlaneAreReportedAsRanges) {
  std::map<int, float> heights{{90, -1.0f}};
  for (int k = 40; k <= 52; ++k) heights[k] = -5.0f;
  const plot::Sheet sheet = Prepared(AlongX(heights), plottest::Plane(200.0, 0.0));
  // Both ends of a range are inclusive; a lone frame has equal ends and is printed as one number.
  EXPECT_EQ(sheet.BelowGround(), (std::vector<FrameRange>{{40, 52}, {90, 90}}));
  EXPECT_EQ(plot::FormatFrameRanges(sheet.BelowGround()), "40-52, 90");
  EXPECT_NEAR(sheet.GroundUnder(10), 0.0f, 1e-5);
}

TEST(SheetBelowGround, AFlightThroughAPyramidIsBelowWhereTheFacesAreHigher) {
  // x = -150 + 3k at z = 30; the pyramid is higher than 30 where |x| < 40: k = 37 to 63.
  std::map<int, float> heights;
  // At k = 37, x is -39 and the face is 50 * (1 - 0.39) = 30.5 high, above the flight; at k = 36,
  // x is -42 and it is only 29.
  for (int k = 0; k <= 100; ++k) heights[k] = 30.0f;
  const plot::Sheet sheet = Prepared(AlongX(heights, 101, -150.0, 150.0), plottest::Pyramid(100.0, 50.0));
  EXPECT_EQ(sheet.BelowGround(), (std::vector<FrameRange>{{37, 63}}));
  // The grid cuts the apex off by up to the faces' slope (0.5) times a grid step.
  EXPECT_NEAR(sheet.GroundUnder(50), 50.0f, 0.5 * sheet.Grid().Layout().step);
  EXPECT_NEAR(sheet.GroundUnder(30), 20.0f, 1e-4);  // x = -60, inside one face
}

TEST(SheetBelowGround, UnderAnOverhangCountsAsBelowAndOffTheTerrainDoesNot) {
  plot::Terrain cave = plottest::Plane(100.0, 0.0);
  const plot::Terrain roof = plottest::Plane(30.0, 20.0);
  for (const Point3& p : roof.positions) cave.positions.push_back(p);
  // The roof's vertices follow the floor's four, so its indices move up by 4; unshifted, its
  // triangles would be built from the floor's corners.
  for (std::uint32_t index : roof.indices) cave.indices.push_back(index + 4);
  // x = -100 + 3k at z = 10: above the floor, below the roof for |x| <= 30 (k = 24 to 43); past
  // x = 100 no ground at all.
  std::map<int, float> heights;
  for (int k = 0; k < 100; ++k) heights[k] = 10.0f;
  const plot::Sheet sheet = Prepared(AlongX(heights, 100, -100.0, 197.0), cave);
  // The roof counts although the floor lies below the flight. From k = 67 (x = 101) there is no
  // ground, and those frames stay out of the ranges.
  EXPECT_EQ(sheet.BelowGround(), (std::vector<FrameRange>{{24, 43}}));
  EXPECT_TRUE(std::isnan(sheet.GroundUnder(99)));
}

TEST(SheetBelowGround, SparseFramesFormOneRangeAcrossTheirGaps) {
  plot::Flight flight = AlongX({{3, -1.0f}, {4, -1.0f}, {5, -1.0f}}, 10);
  // Samples 3 to 5 become frames 30, 40 and 50. A range joins neighbouring samples, not
  // consecutive numbers, or the text would read "30, 40, 50".
  for (std::size_t k = 0; k < flight.frames.size(); ++k) flight.frames[k].frame = static_cast<int>(10 * k);
  const plot::Sheet sheet = Prepared(flight, plottest::Plane(200.0, 0.0));
  EXPECT_EQ(plot::FormatFrameRanges(sheet.BelowGround()), "30-50");
}

TEST(SheetTransform, PlanIsNorthUpWithOneScaleAndHoldsEveryFrame) {
  std::vector<Point3> spiral;
  for (int k = 0; k < 200; ++k) {
    const double a = k * 0.05;
    spiral.emplace_back(300.0 + 40.0 * a * std::cos(a), -50.0 + 25.0 * a * std::sin(a), 5.0 * a);
  }
  const plot::Sheet sheet = Prepared(plottest::FlightThrough(spiral, 7), plot::Terrain{});
  const plot::PlanTransform& plan = sheet.Plan();
  // Page y grows downwards, so a step north lowers it. Comparing both steps with plan.scale shows
  // that the axes share one scale, and the unchanged cross coordinates rule out a rotation.
  const plot::PagePoint origin = plan.PageFromWorld(0.0, 0.0);
  const plot::PagePoint east = plan.PageFromWorld(1.0, 0.0);
  const plot::PagePoint north = plan.PageFromWorld(0.0, 1.0);
  EXPECT_NEAR(east.x - origin.x, plan.scale, 1e-9);
  EXPECT_NEAR(east.y, origin.y, 1e-9);
  EXPECT_NEAR(origin.y - north.y, plan.scale, 1e-9);
  EXPECT_NEAR(north.x, origin.x, 1e-9);
  for (const plot::FlightFrame& f : sheet.Frames().frames) {
    const plot::PagePoint p = plan.PageFromWorld(f.position.x, f.position.y);
    EXPECT_GT(p.x, plan.box.left);
    EXPECT_LT(p.x, plan.box.right);
    EXPECT_GT(p.y, plan.box.top);
    EXPECT_LT(p.y, plan.box.bottom);
  }
  EXPECT_GT(plan.box.bottom, sheet.LegendBox().top);
  EXPECT_LT(plan.box.right, sheet.LegendBox().left);
  EXPECT_LT(plan.box.bottom, sheet.Profile().box.top);
}

TEST(SheetTransform, ProfileRunsAlongTheDistanceFlownAndHoldsEveryFrame) {
  struct Case {
    const char* name;
    double rise;  ///< height gained over the flight, which runs 1000 units in plan
  };
  // Gentle climbs get stretched heights, steep ones one scale.
  for (const Case c : {Case{"gentle", 10.0}, Case{"steep", 400.0}, Case{"level", 0.0}}) {
    std::vector<Point3> path;
    // The factors 0.6 and 0.8 make each step 10 units long in plan. Climb does not count as
    // distance: a steep step also rises by 4, yet DistanceAt must still give 10 * k.
    for (int k = 0; k <= 100; ++k) path.emplace_back(10.0 * k * 0.6, 10.0 * k * 0.8, 50.0 + c.rise * k / 100.0);
    const plot::Sheet sheet = Prepared(plottest::FlightThrough(path), plot::Terrain{});
    const plot::ProfileTransform& profile = sheet.Profile();
    const double stretch = profile.Exaggeration();
    EXPECT_NEAR(stretch, plot::RoundStepNear(stretch), 1e-9 * stretch) << c.name;
    EXPECT_GE(stretch, 1.0) << c.name;
    for (std::size_t k = 0; k < path.size(); ++k) {
      EXPECT_NEAR(sheet.DistanceAt(k), 10.0 * k, 1e-3) << c.name;
      const plot::PagePoint p = profile.PageFromDistanceHeight(sheet.DistanceAt(k), path[k].z);
      EXPECT_GT(p.x, profile.box.left) << c.name;
      EXPECT_LT(p.x, profile.box.right) << c.name;
      EXPECT_GT(p.y, profile.box.top) << c.name;
      EXPECT_LT(p.y, profile.box.bottom) << c.name;
    }
    // The level flight has no stretch of its own to compare; it checks that a height range of zero
    // still keeps the points inside the box.
    if (c.rise == 400.0) {
      EXPECT_EQ(stretch, 1.0);
    } else if (c.rise == 10.0) {
      EXPECT_GT(stretch, 1.0);
    }
  }
}

TEST(SheetTransform, ACameraThatHoldsStillIsShownOverItsWholeTerrain) {
  const plot::Sheet sheet = Prepared(AlongX({}, 5, 3.0, 3.0), plottest::Plane(50.0, 0.0));
  const plot::PlanTransform& plan = sheet.Plan();
  for (double corner : {-50.0, 50.0}) {
    const plot::PagePoint p = plan.PageFromWorld(corner, corner);
    EXPECT_GE(p.x, plan.box.left);
    EXPECT_LE(p.x, plan.box.right);
    EXPECT_GE(p.y, plan.box.top);
    EXPECT_LE(p.y, plan.box.bottom);
  }
  // The terrain is 100 units wide and must fill more than half of the shorter side, which catches
  // a scale that is far too small.
  EXPECT_GT(plan.scale * 100.0, 0.5 * std::min(plan.box.Width(), plan.box.Height()));
}

TEST(SheetMarks, TicksFallOnRoundFramesWithWedgesAndLabelsEveryFifth) {
  const plot::Sheet sheet = Prepared(AlongX({}, 1000), plot::Terrain{});
  // A step of 20 gives ticks at 0, 20 and so on to 980, which makes 50. Wedges come every 100
  // frames, and the last frame gets one without being a tick.
  EXPECT_EQ(sheet.TickEvery(), 20);
  EXPECT_EQ(sheet.TickFrames().size(), 50u);
  for (std::size_t k : sheet.TickFrames()) EXPECT_EQ(sheet.Frames().frames[k].frame % 20, 0);
  EXPECT_EQ(sheet.WedgeFrames(), (std::vector<std::size_t>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 999}));
  EXPECT_EQ(sheet.LabelFrames(), sheet.WedgeFrames());

  plot::SheetOptions options;
  options.tickEvery = 7;
  plot::Flight late = AlongX({}, 40);
  // Index k now holds frame k + 3, which tells indices and frame numbers apart: frame 35, the
  // fifth multiple of 7, is expected as index 32.
  for (plot::FlightFrame& f : late.frames) f.frame += 3;  // frames 3 to 42
  const plot::Sheet every7 = Prepared(late, plot::Terrain{}, options);
  std::vector<int> ticked;
  for (std::size_t k : every7.TickFrames()) ticked.push_back(every7.Frames().frames[k].frame);
  EXPECT_EQ(ticked, (std::vector<int>{7, 14, 21, 28, 35, 42}));
  EXPECT_EQ(every7.WedgeFrames(), (std::vector<std::size_t>{0, 32, 39}));  // 3, 35, 42
}

// Up to kMostMarkedCuts cuts are marked; one more and none is, the count kept for the warning.
TEST(SheetMarks, CutsAreMarkedUpToTheirLimitAndBeyondItNone) {
  for (const std::size_t cuts : {plot::Sheet::kMostMarkedCuts, plot::Sheet::kMostMarkedCuts + 1}) {
    plot::Flight flight = AlongX({}, static_cast<int>(cuts) + 1);
    // Reversing the odd frames turns the view around between each pair of neighbours, so cuts + 1
    // frames give that many cuts: 4 frames make 3.
    for (std::size_t k = 1; k < flight.frames.size(); k += 2) flight.frames[k].viewDirection = -flight.frames[k].viewDirection;
    const plot::Sheet sheet = Prepared(flight, plottest::Plane(200.0, 0.0));
    const bool marked = cuts <= plot::Sheet::kMostMarkedCuts;
    EXPECT_EQ(sheet.Cuts().size(), marked ? cuts : 0u) << cuts << " cuts";
    EXPECT_EQ(sheet.UnmarkedCuts(), marked ? 0u : cuts) << cuts << " cuts";
  }
}

TEST(SheetColours, FollowTheRampFromFirstToLastFrame) {
  const plot::Sheet sheet = Prepared(AlongX({}, 300), plot::Terrain{});
  EXPECT_EQ(sheet.ColourStep(0), 0);
  EXPECT_EQ(sheet.ColourStep(299), 255);
  const plot::Rgb first = sheet.FrameColour(0), last = sheet.FrameColour(299);
  const plot::Rgb rampFirst = plot::FrameRamp(0.0), rampLast = plot::FrameRamp(1.0);
  EXPECT_NEAR(first.b, rampFirst.b, 0.01);
  EXPECT_NEAR(last.r, rampLast.r, 0.01);
}

struct BadInput {
  const char* name;
  plot::Flight flight;
  plot::Terrain terrain;
  plot::SheetOptions options;
  // Only a part of the error text, so the rest of the wording may change freely.
  const char* message;
};

// GoogleTest finds this overload through BadInput's namespace, so the two must stay together;
// without it, failures would print the struct's raw bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class SheetErrors : public testing::TestWithParam<BadInput> {};

TEST_P(SheetErrors, NameTheProblem) {
  plot::Sheet sheet;
  const std::string error = plottest::Why(sheet.Prepare(GetParam().flight, GetParam().terrain, GetParam().options));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

plot::SheetOptions Size(int w, int h, int tickEvery = 0) {
  plot::SheetOptions o;
  o.width = w;
  o.height = h;
  o.tickEvery = tickEvery;
  return o;
}

plot::Flight Changed(void (*change)(plot::Flight&)) {
  plot::Flight flight = AlongX({}, 10);
  change(flight);
  return flight;
}

plot::Terrain BadIndex() {
  plot::Terrain t = plottest::Plane(10.0, 0.0);
  // The last index belongs to the second triangle, number 1, and 40 lies past the plane's four
  // vertices.
  t.indices.back() = 40;
  return t;
}

// Each name becomes part of a test name, so it must be unique and use only letters, digits and
// underscores. FramesRepeat gives sample 6 the number of sample 5, so that equal numbers are
// refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetErrors,
    testing::Values(
        BadInput{"NoFrames", plot::Flight{}, {}, {}, "no frames"},
        BadInput{"PositionNotFinite", Changed([](plot::Flight& f) { f.frames[4].position.y = NAN; }), {}, {},
                 "frame 4: position is not finite"},
        BadInput{"ViewNotFinite", Changed([](plot::Flight& f) { f.frames[2].viewDirection.x = INFINITY; }), {}, {},
                 "frame 2: view direction is not finite"},
        BadInput{"FovNotFinite", Changed([](plot::Flight& f) { f.frames[1].horizontalFov = NAN; }), {}, {},
                 "frame 1: field of view is not finite"},
        BadInput{"FramesRepeat", Changed([](plot::Flight& f) { f.frames[6].frame = 5; }), {}, {},
                 "frame 5 follows frame 5: frame numbers must increase"},
        BadInput{"PageTooSmall", AlongX({}, 10), {}, Size(100, 80), "plot size 100x80 is outside"},
        BadInput{"PageTooLarge", AlongX({}, 10), {}, Size(9000, 1000), "plot size 9000x1000 is outside"},
        BadInput{"TickStepNegative", AlongX({}, 10), {}, Size(800, 600, -5), "tick step -5"},
        BadInput{"TerrainIndexOutOfRange", AlongX({}, 10), BadIndex(), {}, "triangle 1 refers to vertex 40"}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

} // namespace
