#pragma once
// Seeded random directions and frames for the geometry property tests. The frames are built from
// cross products only, so they do not depend on the rotation builders under test.

#include <cmath>
#include <random>

#include "host/geometry/Matrix3.h"
#include "host/geometry/Point3.h"

namespace testgeom {

/// A unit vector, uniform on the sphere.
inline Point3 RandomDirection(std::mt19937& rng) {
  std::normal_distribution<float> n(0.0f, 1.0f);
  for (;;) {
    const Point3 p{n(rng), n(rng), n(rng)}; // braces: drawn in order on every compiler
    if (p.Length() > 1e-3f) {
      return Normalize(p);
    }
  }
}

/// A right-handed orthonormal frame: rows 0-2 unit and perpendicular, row 0 = row 1 x row 2,
/// translation zero.
inline Matrix3 RandomFrame(std::mt19937& rng) {
  const Point3 z = RandomDirection(rng);
  Point3 y = RandomDirection(rng);
  y = Normalize(y - z * DotProd(y, z));
  return Matrix3(CrossProd(y, z), y, z, {});
}

/// The angle between two directions in degrees, in double for small angles.
inline double AngleDegrees(const Point3& a, const Point3& b) {
  const double cx = static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y;
  const double cy = static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z;
  const double cz = static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
  const double dot = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
  return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) * 180.0 / 3.14159265358979323846;
}

/// Largest difference of any entry of rows 0-3.
inline float MaxDifference(const Matrix3& a, const Matrix3& b) {
  float worst = 0.0f;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      worst = std::fmax(worst, std::fabs(a[i][j] - b[i][j]));
    }
  }
  return worst;
}

} // namespace testgeom
