#pragma once
// Comparisons of geometry values for the scene tests.
#include <gtest/gtest.h>

#include "host/geometry/Matrix3.h"
#include "host/geometry/Quat.h"

namespace runtime::test {

inline constexpr float kTol = 1e-5f;
inline constexpr float kPi = 3.14159265f;
inline constexpr float Deg(float d) { return d * kPi / 180.0f; }

inline void ExpectNear(const Point3& actual, const Point3& expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

/// Same rotation (q and -q are one rotation).
inline void ExpectSameRotation(const Quat& actual, const Quat& expected, float tol = kTol) {
  EXPECT_NEAR(std::fabs(QuatDot(actual, expected)), 1.0f, tol) << "actual (" << actual.x << ", " << actual.y << ", "
                                                              << actual.z << ", " << actual.w << ")";
}

inline void ExpectNear(const Matrix3& actual, const Matrix3& expected, float tol = kTol) {
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    ExpectNear(actual[r], expected[r], tol);
  }
}

/// The rotation by angle about a unit axis.
inline Quat AxisAngle(const Point3& axis, float angle) { return Quat(AngAxis(axis, angle)); }

} // namespace runtime::test
