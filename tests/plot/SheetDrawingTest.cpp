// What the drawing puts on the page, read back from the files it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "base/Angles.h"
#include "plot/NiceNumber.h"
#include "plot/PlotFile.h"
#include "plot/SheetDrawing.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

/// An arc of n frames around (100, 200), each step several pixels long, rising and falling,
/// looking outward; it does not cross itself.
plot::Flight Arc(int n = 60, int first = 1) {
  std::vector<Point3> points;
  for (int k = 0; k < n; ++k) {
    // The angle runs from 0 to 3.5 radians, past half a turn but short of a full one, which is why
    // the arc cannot cross itself. n must be at least 2, or this divides zero by zero. Heights
    // stay between 12 and 28.
    const double a = 3.5 * k / (n - 1);
    points.emplace_back(100.0 + 80.0 * std::cos(a), 200.0 + 50.0 * std::sin(a), 20.0 + 8.0 * std::sin(2.0 * a));
  }
  plot::Flight flight = plottest::FlightThrough(points, first);
  for (plot::FlightFrame& f : flight.frames) {
    // The horizontal part is 50 to 80 long, so the vector is never zero and the camera looks
    // roughly 7 to 11 degrees down.
    f.viewDirection = Normalize(Point3(f.position.x - 100.0f, f.position.y - 200.0f, -10.0f));
  }
  return flight;
}

plot::Sheet Prepared(const plot::Flight& flight, const plot::Terrain& terrain, plot::SheetOptions options = {}) {
  plot::Sheet sheet;
  // A failed Prepare is recorded here, but the sheet is still returned and the calling test goes
  // on.
  EXPECT_EQ(plottest::Why(sheet.Prepare(flight, terrain, options)), "");
  return sheet;
}

TEST(SheetDrawing, SvgPathPointsAreTheFramesUnderTheSheetTransforms) {
  const plot::Flight flight = Arc();
  const plot::Sheet sheet = Prepared(flight, plottest::Plane(500.0, 0.0));
  testsupport::ScratchFolder folder{"plot"};
  const std::string path = folder / "arc.svg";
  ASSERT_EQ(plottest::Why(plot::WritePlotFile(path, plot::PlotFormat::Svg, sheet)), "");
  const std::string svg = plottest::ReadAll(path);

  const std::vector<plot::PagePoint> plan = plottest::MarkedPathPoints(svg, plot::Sheet::kPlanPathMark);
  const std::vector<plot::PagePoint> profile = plottest::MarkedPathPoints(svg, plot::Sheet::kProfilePathMark);
  // Equal counts also make the indexing below valid. They rely on the arc's steps being pixels
  // long, since MarkedPathPoints merges neighbours that share a page point.
  ASSERT_EQ(plan.size(), flight.frames.size());
  ASSERT_EQ(profile.size(), flight.frames.size());
  for (std::size_t k = 0; k < flight.frames.size(); ++k) {
    const plot::FlightFrame& f = flight.frames[k];
    const plot::PagePoint p = sheet.Plan().PageFromWorld(f.position.x, f.position.y);
    EXPECT_NEAR(plan[k].x, p.x, 0.5) << "plan, frame " << f.frame;
    EXPECT_NEAR(plan[k].y, p.y, 0.5) << "plan, frame " << f.frame;
    // The profile's horizontal axis is the distance flown up to the frame, not a world coordinate,
    // so it comes from the sheet and not from the position.
    const plot::PagePoint e = sheet.Profile().PageFromDistanceHeight(sheet.DistanceAt(k), f.position.z);
    EXPECT_NEAR(profile[k].x, e.x, 0.5) << "profile, frame " << f.frame;
    EXPECT_NEAR(profile[k].y, e.y, 0.5) << "profile, frame " << f.frame;
  }
}

TEST(SheetDrawing, PngShowsThePathInEachFramesColourAtItsPoint) {
  // A tick step past the flight's length: no labels but the first and last frame's.
  plot::SheetOptions options;
  options.tickEvery = 1000;
  const plot::Flight flight = Arc();
  const plot::Sheet sheet = Prepared(flight, plottest::Pyramid(400.0, 60.0), options);
  testsupport::ScratchFolder folder{"plot"};
  const std::string path = folder / "arc.png";
  ASSERT_EQ(plottest::Why(plot::WritePlotFile(path, plot::PlotFormat::Png, sheet)), "");

  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  // cairo reports a missing or broken file through the surface's status, not a null pointer, so
  // this must pass before the pixels are touched.
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(image), sheet.Width());
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  auto pixel = [&](plot::PagePoint p) {
    // The stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
    // pixels. Truncation picks the pixel that contains the point; there is no bounds check, so p
    // must lie on the page.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<int>(p.y) * stride);
    const std::uint32_t argb = row[static_cast<int>(p.x)];
    // ARGB32 holds alpha in the top byte and colours premultiplied by it, so these values are the
    // true colour only where the page is opaque.
    return plot::Rgb{((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0};
  };
  // Away from the start and end marks and their labels; both views.
  for (std::size_t k = 5; k + 5 < flight.frames.size(); k += 3) {
    // With 60 frames k takes 5, 8 and so on up to 53. Adding 5 to k in the loop's condition,
    // instead of subtracting it from the size, avoids an unsigned wrap for a short flight.
    const plot::FlightFrame& f = flight.frames[k];
    const plot::Rgb expected = sheet.FrameColour(k);
    for (const plot::PagePoint p : {sheet.Plan().PageFromWorld(f.position.x, f.position.y),
                                    sheet.Profile().PageFromDistanceHeight(sheet.DistanceAt(k), f.position.z)}) {
      const plot::Rgb got = pixel(p);
      // 0.06 is about 15 of 255 levels per channel.
      EXPECT_NEAR(got.r, expected.r, 0.06) << "frame " << f.frame << " at " << p.x << ", " << p.y;
      EXPECT_NEAR(got.g, expected.g, 0.06) << "frame " << f.frame << " at " << p.x << ", " << p.y;
      EXPECT_NEAR(got.b, expected.b, 0.06) << "frame " << f.frame << " at " << p.x << ", " << p.y;
    }
  }
  cairo_surface_destroy(image);
}

// One case of the parameterised test below. The name becomes part of the test's name, so it must
// be unique and made of letters and digits.
struct OddFlight {
  const char* name;
  plot::Flight flight;
  plot::Terrain terrain;
  plot::SheetOptions options;
};

plot::SheetOptions Small(std::string caption = "") {
  plot::SheetOptions o;
  o.width = 400;
  o.height = 300;
  o.caption = std::move(caption);
  return o;
}

/// Small(), with views: the views' rasteriser meets the same far and huge coordinates.
plot::SheetOptions SmallWithViews() {
  plot::SheetOptions o = Small();
  o.views = 3;
  return o;
}

plot::SheetOptions WithViews(int views, std::vector<std::string> notes = {}) {
  plot::SheetOptions o;
  o.views = views;
  o.notes = std::move(notes);
  return o;
}

// Takes a plain function pointer, so only lambdas without captures fit. The change runs on
// finished frames numbered 1 to 30, and may use the frame number.
plot::Flight WithFrames(void (*change)(plot::FlightFrame&)) {
  plot::Flight flight = Arc(30);
  for (plot::FlightFrame& f : flight.frames) change(f);
  return flight;
}

plot::Flight Cutting() {
  plot::Flight flight = Arc(40);
  // Frames are numbered from 1, so the single cut falls between frames 20 and 21: the camera jumps
  // 300 along X and turns to look the opposite way, its slight downward tilt becoming an upward
  // one.
  for (std::size_t k = 20; k < 40; ++k) {
    flight.frames[k].position.x += 300.0f;
    flight.frames[k].viewDirection = -flight.frames[k].viewDirection;
  }
  return flight;
}

/// A triangle 2e10 wide whose long edge passes 1e9 east of the arc, its corners far beyond it.
plot::Terrain FarTriangle() {
  plot::Terrain t;
  // At Y = 0 the long edge has dropped 10 of its 18 parts, so it crosses at X = -1e10 + 2e10 *
  // 10/18, about 1.1e9. The triangle lies beyond that edge, so no ground is under the arc itself.
  t.positions = {{-1e10, 1e10, 0.0}, {1e10, 1e10, 0.0}, {1e10, -8e9, 0.0}};
  t.indices = {0, 1, 2};
  return t;
}

// A still camera covers no distance; the ground under it still shows beneath it, across the profile.
TEST(SheetDrawing, TheGroundUnderAStillCameraIsDrawn) {
  // Ten copies of one position: the flight has frames but no length, so the profile's distance
  // axis has no extent of its own.
  const plot::Flight flight = plottest::FlightThrough(std::vector<Point3>(10, Point3(0.0f, 0.0f, 40.0f)));
  const plot::Sheet sheet = Prepared(flight, plottest::Plane(300.0, 5.0), Small());
  testsupport::ScratchFolder folder{"plot"};
  const std::string path = folder / "still.png";
  ASSERT_EQ(plottest::Why(plot::WritePlotFile(path, plot::PlotFormat::Png, sheet)), "");
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const plot::ProfileTransform& profile = sheet.Profile();
  // Below the ground's height, left of and right of the camera.
  const double y = (profile.PageFromDistanceHeight(0.0, 5.0).y + profile.box.bottom) / 2.0;
  // y lies halfway between the ground line and the bottom of the box. Page y grows downward, so
  // without this gap the samples would land on the frame line instead of the fill.
  ASSERT_LT(y, profile.box.bottom - 1.0) << "the profile leaves no room below the ground";
  for (const double x : {profile.box.left + 0.1 * profile.box.Width(), profile.box.right - 0.1 * profile.box.Width()}) {
    const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(data + static_cast<int>(y) * stride)[static_cast<int>(x)];
    // 0.03 is just under 8 of 255 levels, so the fill must be the ground colour itself and not a
    // blend with something drawn over it.
    EXPECT_NEAR(((argb >> 16) & 0xff) / 255.0, plot::drawing::kGround.r, 0.03) << x << ", " << y;
    EXPECT_NEAR(((argb >> 8) & 0xff) / 255.0, plot::drawing::kGround.g, 0.03) << x << ", " << y;
    EXPECT_NEAR((argb & 0xff) / 255.0, plot::drawing::kGround.b, 0.03) << x << ", " << y;
  }
  cairo_surface_destroy(image);
}

// googletest finds this by argument lookup, so it must stay in OddFlight's namespace; failures
// then show the case's name instead of the raw bytes of the struct.
void PrintTo(const OddFlight& c, std::ostream* os) { *os << c.name; }

class SheetDrawsAnyFlight : public testing::TestWithParam<OddFlight> {};

TEST_P(SheetDrawsAnyFlight, WithoutACairoError) {
  const plot::Sheet sheet = Prepared(GetParam().flight, GetParam().terrain, GetParam().options);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheet.Width(), sheet.Height());
  cairo_t* cr = cairo_create(surface);
  sheet.Draw(cr);
  // A cairo context keeps its first error and ignores later drawing, so one check after Draw
  // covers every call made on it. A surface that could not be created also shows up here. How the
  // page looks is not checked.
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << cairo_status_to_string(cairo_status(cr));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

INSTANTIATE_TEST_SUITE_P(
    Flights, SheetDrawsAnyFlight,
    testing::Values(
        OddFlight{"OneFrame", plottest::FlightThrough({{1.0, 2.0, 3.0}}), plot::Terrain{}, Small()},
        OddFlight{"OneFrameOverTerrain", plottest::FlightThrough({{1.0, 2.0, 3.0}}), plottest::Pyramid(50, 20), Small()},
        OddFlight{"StraightUpAndDown", plottest::FlightThrough({{0.0, 0.0, 0.0}, {0.0, 0.0, 5.0}, {0.0, 0.0, -5.0}}),
                  plot::Terrain{}, {}},
        OddFlight{"ZeroViewAndNoFov", WithFrames([](plot::FlightFrame& f) {
                    // A zero vector has no direction to normalise, and a zero field of view spans
                    // no angle.
                    f.viewDirection = {};
                    f.upDirection = {};
                    f.horizontalFov = 0.0f;
                    f.aspect = 0.0f;
                  }), plot::Terrain{}, {}},
        OddFlight{"LookingStraightDownAndUp", WithFrames([](plot::FlightFrame& f) {
                    // Frames are numbered from 1, so odd frames look straight down and even ones
                    // straight up; each step reverses the view. Neither has a horizontal heading.
                    f.viewDirection = {0.0f, 0.0f, f.frame % 2 ? -1.0f : 1.0f};
                    // 3 radians is about 172 degrees, close to the half turn at which a flat
                    // picture's width becomes infinite.
                    f.horizontalFov = 3.0f;
                  }), plottest::Pyramid(200, 30), WithViews(4)},
        OddFlight{"HugeCoordinates", WithFrames([](plot::FlightFrame& f) { f.position = f.position * 1e30f; }),
                  plot::Terrain{}, SmallWithViews()},
        OddFlight{"CutsAndBelowGround", Cutting(), plottest::Pyramid(300, 60), Small()},
        OddFlight{"ViewsFromInsideTheGround", Cutting(), plottest::Pyramid(300, 60),
                  WithViews(plot::kMaxViews, {std::string(400, 'n'), "field of view \xff", "rate"})},
        OddFlight{"ViewsWithoutADirection", WithFrames([](plot::FlightFrame& f) { f.viewDirection = {}; }),
                  plottest::Plane(300, 0), WithViews(3)},
        OddFlight{"BadCaption", Arc(), plottest::Plane(300, 0), Small("flight \xff\xfe\n.glb")},
        OddFlight{"LongCaption", Arc(), plot::Terrain{}, Small(std::string(500, 'x'))},
        OddFlight{"SmallestPage", Arc(), plottest::Pyramid(300, 60), [] {
                    // The lambda is called on the spot, so the case can set single options while
                    // the rest keep their defaults.
                    plot::SheetOptions o;
                    o.width = 160;
                    o.height = 120;
                    return o;
                  }()},
        OddFlight{"SmallestPageWithNotesAndAView", Arc(), plottest::Pyramid(300, 60), [] {
                    plot::SheetOptions o = WithViews(1, {"field of view 50.0\u00B0 across", "terrain from 'x.gltf'"});
                    o.width = 160;
                    o.height = 120;
                    return o;
                  }()},
        OddFlight{"CentimetreFlightOverAContinent",
                  plottest::FlightThrough({{-1e5, 0.0, 10.0}, {-1e5 + 0.006, 0.008, 10.0}}), plottest::Plane(2e6, 0), SmallWithViews()},
        OddFlight{"TerrainTenBillionWide", Arc(), FarTriangle(), SmallWithViews()},
        OddFlight{"NegativeFrames", Arc(50, -1000), plottest::Plane(300, 0), Small()}),
    [](const testing::TestParamInfo<OddFlight>& info) { return info.param.name; });

} // namespace

namespace {

/// The subpaths of the SVG path elements carrying mark as their miter limit: each a list of its
/// points, the end point of each curve segment included (its control points not).
std::vector<std::vector<plot::PagePoint>> MarkedSubpaths(const std::string& svg, double mark) {
  // Unlike MarkedPathPoints, this keeps every move as the start of its own list and merges no
  // repeated points, so a wedge or a tick can be examined alone.
  std::ostringstream limit;
  limit << "stroke-miterlimit:" << mark << ";";
  std::vector<std::vector<plot::PagePoint>> subpaths;
  const std::string open = "<path style=\"", between = "\" d=\"";
  for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    const std::size_t styleEnd = svg.find(between, at + open.size());
    if (styleEnd == std::string::npos) break;
    const std::string style = svg.substr(at + open.size(), styleEnd - at - open.size());
    // As in MarkedPathPoints, a quote in the style shows that the separator was found past this
    // attribute's end.
    if (style.find('"') != std::string::npos || style.find(limit.str()) == std::string::npos) continue;
    const std::size_t dStart = styleEnd + between.size();
    std::istringstream d(svg.substr(dStart, svg.find('"', dStart) - dStart));
    std::string command;
    // "M 0 0 L 10 0 Z M 0 0" gives one list of two points and one of a single point, which the
    // filter at the end drops. Z takes no numbers and adds no point, so a closed shape's last
    // entry is the last point drawn, not its start.
    while (d >> command) {
      plot::PagePoint p;
      if (command == "M") {
        d >> p.x >> p.y;
        // L and C append to the newest list, so they rely on a move having come first, as SVG path
        // data requires.
        subpaths.push_back({p});
      } else if (command == "L") {
        d >> p.x >> p.y;
        subpaths.back().push_back(p);
      } else if (command == "C") {
        plot::PagePoint control;
        // Both control points are read into the same variable merely to step over them; the third
        // pair is the curve's end.
        d >> control.x >> control.y >> control.x >> control.y >> p.x >> p.y;
        subpaths.back().push_back(p);
      } else {
        EXPECT_EQ(command, "Z") << "unexpected path command";
      }
    }
  }
  // A closed subpath's trailing move back to its start holds one point only.
  std::erase_if(subpaths, [](const std::vector<plot::PagePoint>& s) { return s.size() < 2; });
  return subpaths;
}

double DegreesOf(double radians) { return radians * base::kDegreesPerRadian; }

TEST(SheetDrawing, ProfileWedgesShowTheCamerasPitchAndVerticalFieldOfViewAtTrueAngles) {
  // Flying east and climbing 40 over 100: the page's one scale for both axes. The camera pitched
  // 20 degrees down, 1 radian across a square picture: 1 radian high.
  constexpr double pitch = -20.0 * base::kRadiansPerDegree, half = 0.5;
  // Both runs fly the same eastward path; only the view direction is turned, so the second camera
  // looks back along its track.
  for (bool lookingBack : {false, true}) {
    std::vector<Point3> path;
    for (int k = 0; k <= 50; ++k) path.emplace_back(2.0 * k, 0.0, 10.0 + 0.8 * k);
    plot::Flight flight = plottest::FlightThrough(path);
    const float east = lookingBack ? -1.0f : 1.0f;
    for (plot::FlightFrame& f : flight.frames) {
      // A unit vector: about 0.94 along X, with the sign choosing east or west, and -0.34 in
      // height.
      f.viewDirection = Point3(east * static_cast<float>(std::cos(pitch)), 0.0f, static_cast<float>(std::sin(pitch)));
    }
    const plot::Sheet sheet = Prepared(flight, plot::Terrain{});
    // Any vertical stretch would change the drawn angles, and the comparison with the camera's
    // true angles below would no longer hold.
    ASSERT_EQ(sheet.Profile().Exaggeration(), 1.0);
    testsupport::ScratchFolder folder{"plot"};
    ASSERT_EQ(plottest::Why(plot::WritePlotFile(folder / "wedges.svg", plot::PlotFormat::Svg, sheet)), "");
    const auto wedges = MarkedSubpaths(plottest::ReadAll(folder / "wedges.svg"), plot::Sheet::kProfileWedgeMark);
    ASSERT_EQ(wedges.size(), sheet.WedgeFrames().size());
    for (const std::vector<plot::PagePoint>& wedge : wedges) {
      // Apex, then the arc from one edge to the other; page y runs down.
      const plot::PagePoint& apex = wedge.front();
      // The vertical difference is negated so that angles above the horizon come out positive.
      const double first = DegreesOf(std::atan2(-(wedge[1].y - apex.y), wedge[1].x - apex.x));
      const double last = DegreesOf(std::atan2(-(wedge.back().y - apex.y), wedge.back().x - apex.x));
      // Half of 1 radian is 28.65 degrees, so the edges stand at 8.65 and -48.65 degrees.
      const double upper = DegreesOf(pitch + half), lower = DegreesOf(pitch - half);
      // Looking west, the lower edge is drawn at -131.35 degrees and the upper at 171.35. Taking
      // the size from 180 gives 48.65 and 8.65, which is why lower is negated below and upper is
      // not.
      if (lookingBack) {
        // Mirrored: measured from the west, the lower edge first.
        EXPECT_NEAR(180.0 - std::fabs(first), -lower, 0.5);
        EXPECT_NEAR(180.0 - std::fabs(last), upper, 0.5);
      } else {
        EXPECT_NEAR(first, upper, 0.5);
        EXPECT_NEAR(last, lower, 0.5);
      }
    }
  }
}

TEST(SheetDrawing, PlanTicksStandAtRoundCoordinatesThroughThePlansTransform) {
  const plot::Sheet sheet = Prepared(Arc(), plottest::Plane(500.0, 0.0));
  const double step = sheet.PlanTickStep();
  // Rounding a step that is already round must leave it unchanged; the tolerance scales with the
  // step.
  EXPECT_NEAR(step, plot::RoundStepNear(step), 1e-12 * step);
  testsupport::ScratchFolder folder{"plot"};
  ASSERT_EQ(plottest::Why(plot::WritePlotFile(folder / "ticks.svg", plot::PlotFormat::Svg, sheet)), "");
  const auto ticks = MarkedSubpaths(plottest::ReadAll(folder / "ticks.svg"), plot::Sheet::kPlanTickMark);

  const plot::PlanTransform& plan = sheet.Plan();
  std::vector<double> xs, ys;
  for (const std::vector<plot::PagePoint>& tick : ticks) {
    ASSERT_EQ(tick.size(), 2u);
    // Ticks on the bottom edge mark X, those on the left edge mark Y, and each starts on its edge.
    // The comparison is exact, so the edge's coordinate must survive being written as text and
    // read back.
    if (tick[0].y == plan.box.bottom) {
      EXPECT_EQ(tick[1].x, tick[0].x);
      xs.push_back(tick[0].x);
    } else {
      EXPECT_EQ(tick[0].x, plan.box.left);
      EXPECT_EQ(tick[1].y, tick[0].y);
      ys.push_back(tick[0].y);
    }
  }
  // Every multiple of the step inside the view, in order, and nothing else.
  std::vector<double> expectedX, expectedY;
  // m counts whole steps, so no rounding error builds up from adding. With a left edge at -130 and
  // a step of 50, ceil(-2.6) is -2 and the first tick is at -100. The box's width divided by the
  // scale is the width in world units.
  for (double m = std::ceil(plan.worldLeft / step); m * step <= plan.worldLeft + plan.box.Width() / plan.scale; ++m) {
    expectedX.push_back(plan.PageFromWorld(m * step, 0.0).x);
  }
  // worldTop is the largest Y, so the lower limit is found by subtracting the box's height in
  // world units. The ticks are expected from low Y to high.
  for (double m = std::ceil((plan.worldTop - plan.box.Height() / plan.scale) / step); m * step <= plan.worldTop; ++m) {
    expectedY.push_back(plan.PageFromWorld(0.0, m * step).y);
  }
  ASSERT_EQ(xs.size(), expectedX.size());
  ASSERT_EQ(ys.size(), expectedY.size());
  // Matching counts alone would also pass with no ticks at all, so a minimum is required on each
  // axis.
  EXPECT_GE(xs.size(), 3u);
  EXPECT_GE(ys.size(), 2u);
  for (std::size_t k = 0; k < xs.size(); ++k) EXPECT_NEAR(xs[k], expectedX[k], 0.01);
  for (std::size_t k = 0; k < ys.size(); ++k) EXPECT_NEAR(ys[k], expectedY[k], 0.01);
}

} // namespace
