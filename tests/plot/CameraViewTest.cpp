// The pictures from the camera: where the horizon falls, what a triangle covers.
#include <gtest/gtest.h>

#include <cmath>

#include "base/Angles.h"
#include "plot/CameraView.h"
#include "plot/TerrainNormals.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

constexpr double kDegree = base::kRadiansPerDegree;

enum class Seen { Sky, Beyond, Terrain };

Seen What(std::uint32_t argb) {
  if (argb == plot::kViewBeyondTerrain) return Seen::Beyond;
  const int r = (argb >> 16) & 0xff, b = argb & 0xff;
  // The sky is blue; the terrain's tints (greens to tans) carry more red than blue.
  return b > r ? Seen::Sky : Seen::Terrain;
}

/// A camera at position looking along (yaw from north towards east, pitch up), banked by bank
/// (positive: the right side down), fov across.
plot::FlightFrame Camera(Point3 position, double yaw, double pitch, double bank, double fov) {
  const Point3 forward(std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch));
  const Point3 level(std::cos(yaw), -std::sin(yaw), 0.0);  // right, before the bank
  const Point3 upright = CrossProd(level, forward);
  plot::FlightFrame f;
  f.position = position;
  f.viewDirection = forward;
  f.upDirection = Normalize(upright * static_cast<float>(std::cos(bank)) + level * static_cast<float>(std::sin(bank)));
  f.horizontalFov = static_cast<float>(fov);
  f.aspect = 4.0f / 3.0f;
  return f;
}

struct HorizonCase {
  const char* name;
  double pitch, bank;
};

void PrintTo(const HorizonCase& c, std::ostream* os) { *os << c.name; }

class ViewHorizon : public testing::TestWithParam<HorizonCase> {};

TEST_P(ViewHorizon, OfAFlatGroundFallsWhereThePitchAndFieldOfViewPutIt) {
  constexpr int width = 240, height = 180;
  constexpr double fov = 60.0 * kDegree;
  const plot::Terrain ground = plottest::Plane(1e6, 0.0);
  const std::vector<Point3> normals = plot::SmoothNormals(ground);
  const plot::ViewTerrain terrain{&ground, normals, 0.0f, 0.0f};
  const plot::FlightFrame camera =
      Camera({5.0, -3.0, 10.0}, 30.0 * kDegree, GetParam().pitch * kDegree, GetParam().bank * kDegree, fov);
  const std::optional<plot::ViewPicture> picture = plot::RenderView(terrain, camera, width, height);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, width);
  ASSERT_EQ(picture->height, height);

  // Level rays: at column x, the horizon's row in a camera pitched by p and banked by b, from the
  // picture's centre, with f the focal length in pixels.
  const double f = width / 2.0 / std::tan(fov / 2.0);
  const double p = GetParam().pitch * kDegree, b = GetParam().bank * kDegree;
  for (int x = 0; x < width; x += 7) {
    const double u = x + 0.5 - width / 2.0;
    const double expected = height / 2.0 + (f * std::tan(p) / std::cos(b) - u * std::tan(b));
    int firstGround = height;
    for (int y = 0; y < height; ++y) {
      if (What(picture->At(x, y)) != Seen::Sky) {
        firstGround = y;
        break;
      }
    }
    // The plane's far edge lies a hundred-thousandth of a radian below the horizon: the row
    // across the horizon may show the ground beyond it.
    for (int y = firstGround + 1; y < height; ++y) {
      ASSERT_EQ(What(picture->At(x, y)), Seen::Terrain) << "column " << x << ", row " << y;
    }
    if (expected < 0.0 || expected > height) continue;
    EXPECT_NEAR(firstGround, expected, 1.0) << "column " << x;
  }
  const std::optional<plot::PictureLine> line = plot::HorizonLine(camera, width, height);
  ASSERT_TRUE(line);
  for (const auto& [x, y] : {std::pair{line->x0, line->y0}, std::pair{line->x1, line->y1}}) {
    EXPECT_NEAR(y, height / 2.0 + (f * std::tan(p) / std::cos(b) - (x - width / 2.0) * std::tan(b)), 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(Cameras, ViewHorizon,
                         testing::Values(HorizonCase{"Level", 0.0, 0.0}, HorizonCase{"LookingDown", -12.0, 0.0},
                                         HorizonCase{"LookingUp", 8.0, 0.0}, HorizonCase{"Banked", -5.0, 20.0},
                                         HorizonCase{"BankedLeft", 3.0, -35.0}),
                         [](const testing::TestParamInfo<HorizonCase>& info) { return info.param.name; });

TEST(View, ATallTriangleInFrontCoversThePixelsItProjectsTo) {
  constexpr int width = 200, height = 150;
  constexpr double fov = 50.0 * kDegree;
  // Ten units north of a camera looking north: 2 wide, from 4 below the eye to 30 above it, its
  // top well outside the picture.
  plot::Terrain wall;
  wall.positions = {{-1.0, 10.0, -4.0}, {1.0, 10.0, -4.0}, {0.2, 10.0, 30.0}};
  wall.indices = {0, 1, 2};
  const std::vector<Point3> normals = plot::SmoothNormals(wall);
  const plot::ViewTerrain terrain{&wall, normals, -4.0f, 30.0f};
  const plot::FlightFrame camera = Camera({0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, fov);
  const std::optional<plot::ViewPicture> picture = plot::RenderView(terrain, camera, width, height);
  ASSERT_TRUE(picture);

  const double f = width / 2.0 / std::tan(fov / 2.0);
  auto project = [&](const Point3& p) {
    return plot::PagePoint{width / 2.0 + f * p.x / p.y, height / 2.0 - f * p.z / p.y};
  };
  const plot::PagePoint a = project(wall.positions[0]), b = project(wall.positions[1]), c = project(wall.positions[2]);
  // Signed distance in pixels from the edge p -> q, positive on the triangle's side.
  auto inside = [&](const plot::PagePoint& p, const plot::PagePoint& q, const plot::PagePoint& other, double x, double y) {
    const double nx = q.y - p.y, ny = p.x - q.x, length = std::hypot(nx, ny);
    const double side = ((other.x - p.x) * nx + (other.y - p.y) * ny) > 0.0 ? 1.0 : -1.0;
    return side * ((x - p.x) * nx + (y - p.y) * ny) / length;
  };
  int covered = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const double margin = std::min({inside(a, b, c, cx, cy), inside(b, c, a, cx, cy), inside(c, a, b, cx, cy)});
      const Seen seen = What(picture->At(x, y));
      if (margin > 0.5) {
        EXPECT_EQ(seen, Seen::Terrain) << "pixel " << x << ", " << y;
        ++covered;
      } else if (margin < -0.5) {
        EXPECT_NE(seen, Seen::Terrain) << "pixel " << x << ", " << y;
      }
    }
  }
  EXPECT_GT(covered, 500);
}

TEST(View, NearerSurfacesHideFartherOnesWhateverTheirOrder) {
  // A low plane far below and a square close in front of the camera, which hides the plane at the
  // picture's centre: that pixel is the square's as the square alone draws it.
  plot::Terrain near;
  near.positions = {{-50.0f, 5.0f, -50.0f}, {50.0f, 5.0f, -50.0f}, {50.0f, 5.0f, 50.0f}, {-50.0f, 5.0f, 50.0f}};
  near.indices = {0, 1, 2, 0, 2, 3};
  const plot::FlightFrame camera = Camera({0.0, 0.0, 0.0}, 0.0, -20.0 * kDegree, 0.0, 1.0);
  auto centreOf = [&](const plot::Terrain& scene) {
    const std::vector<Point3> normals = plot::SmoothNormals(scene);
    const plot::ViewTerrain terrain{&scene, normals, -100.0f, 50.0f};
    const std::optional<plot::ViewPicture> picture = plot::RenderView(terrain, camera, 80, 60);
    return picture ? picture->At(40, 30) : 0u;
  };
  const std::uint32_t alone = centreOf(near);
  ASSERT_EQ(What(alone), Seen::Terrain);
  for (bool nearFirst : {false, true}) {
    plot::Terrain scene = plottest::Plane(1e4, -100.0);
    plot::Terrain square = near;
    plot::Terrain& first = nearFirst ? square : scene;
    const plot::Terrain& second = nearFirst ? scene : square;
    const auto base = static_cast<std::uint32_t>(first.positions.size());
    first.positions.insert(first.positions.end(), second.positions.begin(), second.positions.end());
    for (std::uint32_t index : second.indices) first.indices.push_back(base + index);
    EXPECT_EQ(centreOf(first), alone) << (nearFirst ? "near first" : "far first");
  }
}

TEST(View, FramesWithoutAUsableViewGiveNoPicture) {
  const plot::Terrain ground = plottest::Plane(10.0, 0.0);
  const plot::ViewTerrain terrain{&ground, {}, 0.0f, 0.0f};
  plot::FlightFrame f = Camera({0.0, 0.0, 5.0}, 0.0, 0.0, 0.0, 1.0);
  EXPECT_TRUE(plot::RenderView(terrain, f, 10, 10));
  for (auto change : {+[](plot::FlightFrame& g) { g.viewDirection = {}; },
                      +[](plot::FlightFrame& g) { g.upDirection = g.viewDirection; },
                      +[](plot::FlightFrame& g) { g.horizontalFov = 0.0f; },
                      +[](plot::FlightFrame& g) { g.horizontalFov = 3.2f; }}) {
    plot::FlightFrame g = f;
    change(g);
    EXPECT_FALSE(plot::RenderView(terrain, g, 10, 10));
  }
  EXPECT_FALSE(plot::RenderView(terrain, f, 0, 10));
}

} // namespace
