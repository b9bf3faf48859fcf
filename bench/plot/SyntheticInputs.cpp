/*
 * Builds a terrain mesh and a camera path from fixed formulas, so equal arguments give equal data.
 * HillHeight is the ground both share: MakeHills samples it on a square grid and MakeLoopFlight
 * adds its clearance to it. Changing a hill therefore moves the flight's heights along with the
 * mesh.
 */
#include "bench/plot/SyntheticInputs.h"

#include <cmath>
#include <numbers>

namespace plotbench {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kHalfSize = 500.0;
} // namespace

double HillHeight(double x, double y) {
  auto hill = [](double x, double y, double cx, double cy, double r, double h) {
    const double d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r);
    return h * std::exp(-d2);
  };
  return hill(x, y, -180, 120, 160, 110) + hill(x, y, 220, -60, 120, 80) + hill(x, y, 40, -260, 200, 50) +
         8.0 * std::sin(x / 37.0) * std::cos(y / 53.0) + 12.0;
}

plot::Terrain MakeHills(std::size_t triangles) {
  // Two triangles fill a quad, so a side has the root of half the triangles, rounded down: 1000
  // gives 22 quads, 23 vertices a side and 968 triangles. At least one quad is kept, so side - 1
  // can divide below.
  const int quads = static_cast<int>(std::sqrt(static_cast<double>(triangles) / 2.0));
  const int side = std::max(quads, 1) + 1;
  plot::Terrain terrain;
  terrain.positions.reserve(static_cast<std::size_t>(side) * side);
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const double x = -kHalfSize + 2.0 * kHalfSize * i / (side - 1);
      const double y = -kHalfSize + 2.0 * kHalfSize * j / (side - 1);
      terrain.positions.emplace_back(x, y, HillHeight(x, y));
    }
  }
  terrain.indices.reserve(static_cast<std::size_t>(side - 1) * (side - 1) * 6);
  for (int j = 0; j + 1 < side; ++j) {
    for (int i = 0; i + 1 < side; ++i) {
      const auto a = static_cast<std::uint32_t>(j * side + i);
      const auto b = a + 1, c = a + static_cast<std::uint32_t>(side), d = c + 1;
      // Both triangles share the diagonal a-d and run counter-clockwise seen from above.
      terrain.indices.insert(terrain.indices.end(), {a, b, d, a, d, c});
    }
  }
  return terrain;
}

plot::Flight MakeLoopFlight(std::size_t frames, int firstFrame) {
  plot::Flight flight;
  flight.frames.reserve(frames);
  const Point3 target(0.0f, 0.0f, 40.0f);
  for (std::size_t k = 0; k < frames; ++k) {
    const double t = frames > 1 ? static_cast<double>(k) / (frames - 1) : 0.0;
    double x, y;
    if (t < 0.7) {
      // The loop stops at nine tenths of a turn, 324 degrees, so it does not close.
      const double a = 2.0 * kPi * t / 0.7 * 0.9;
      x = 380.0 * std::cos(a);
      y = 300.0 * std::sin(a) + 60.0 * std::sin(3.0 * a);
    } else {
      // After the cut: a straight pass from the south-east.
      const double s = (t - 0.7) / 0.3;
      x = 300.0 - 420.0 * s;
      y = -380.0 + 200.0 * s;
    }
    double z = HillHeight(x, y) + 45.0 + 25.0 * std::sin(6.0 * kPi * t);
    // The dip: down through the ground and back up.
    const double dip = (t - 0.4) / 0.03;
    // At t = 0.4 the clearance is about 69, so taking off 90 leaves the camera some 21 below the
    // ground.
    z -= 90.0 * std::exp(-dip * dip);
    plot::FlightFrame f;
    f.frame = firstFrame + static_cast<int>(k);
    f.position = Point3(x, y, z);
    Point3 view = Normalize(target - f.position);
    if (t >= 0.7) view = Normalize(Point3(-0.3f, 1.0f, -0.15f));
    f.viewDirection = view;
    const Point3 right = Normalize(CrossProd(view, Point3(0.0f, 0.0f, 1.0f)));
    // Both factors are unit length and perpendicular, so the product needs no Normalize.
    f.upDirection = CrossProd(right, view);
    f.horizontalFov = static_cast<float>(kPi / 3.0);
    f.aspect = 1.5f;
    flight.frames.push_back(f);
  }
  return flight;
}

} // namespace plotbench
