#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "host/geometry/Quat.h"
#include "tests/host_geometry/RandomRotation.h"

using testgeom::MaxDifference;
using testgeom::RandomDirection;
using testgeom::RandomFrame;

namespace {

constexpr float kPi = 3.14159265f;

// q and -q are one rotation.
float QuatDistance(const Quat& a, const Quat& b) { return 1.0f - std::fabs(QuatDot(a, b)); }

// Matrix, quaternion and angle-axis forms of random rotations convert into each other, and the
// quaternion of an angle-axis pair is (u sin(a/2), cos(a/2)) with the matrix RotAngleAxisMatrix.
TEST(QuatTest, RandomRotationsRoundTrip) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> angles(-2.0f * kPi, 2.0f * kPi);
  for (int i = 0; i < 5000; ++i) {
    const Point3 axis = RandomDirection(rng);
    const float angle = angles(rng);
    const Matrix3 m = RotAngleAxisMatrix(axis, angle);
    const Quat fromAxis(AngAxis(axis, angle));
    EXPECT_NEAR(fromAxis.w, std::cos(angle * 0.5f), 1e-6f);
    EXPECT_NEAR(fromAxis.z, axis.z * std::sin(angle * 0.5f), 1e-6f);

    Quat q(m);
    q.Normalize();
    EXPECT_LE(QuatDistance(q, fromAxis), 1e-6f) << i;
    EXPECT_LE(MaxDifference(q.ToMatrix(), m), 2e-6f) << i;

    const AngAxis back(q);
    EXPECT_GE(back.angle, 0.0f);
    EXPECT_LE(back.angle, kPi + 1e-6f);
    EXPECT_NEAR(back.axis.Length(), 1.0f, 1e-6f);
    EXPECT_LE(MaxDifference(RotAngleAxisMatrix(back.axis, back.angle), m), 2e-5f) << i;
  }
}

// Quaternions compose like matrices (the left operand first), and a scaled matrix gives the
// quaternion of its rotation; half turns take the branches where the trace is not positive.
TEST(QuatTest, CompositionScaleAndHalfTurns) {
  std::mt19937 rng(99);
  for (int i = 0; i < 1000; ++i) {
    const Matrix3 a = RandomFrame(rng), b = RandomFrame(rng);
    EXPECT_LE(QuatDistance(Quat(a * b), Quat(a) * Quat(b)), 1e-6f) << i;
    Matrix3 scaled = a;
    scaled.SetRow(0, a[0] * 2.0f);
    scaled.SetRow(1, a[1] * 3.0f);
    scaled.SetRow(2, a[2] * 4.0f);
    scaled.SetTrans({7.0f, 8.0f, 9.0f});
    EXPECT_LE(QuatDistance(Quat(scaled), Quat(a)), 1e-6f) << i;
  }
  const Point3 axes[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, Normalize(Point3(1.0f, 1.0f, -1.0f))};
  for (const Point3& axis : axes) {
    const AngAxis half(Quat(RotAngleAxisMatrix(axis, kPi)));
    EXPECT_NEAR(half.angle, kPi, 1e-5f);
    EXPECT_NEAR(std::fabs(DotProd(half.axis, axis)), 1.0f, 1e-6f);
  }
}

TEST(QuatTest, IdentityAndNormalizeEdges) {
  const AngAxis none(Quat{});
  EXPECT_EQ(none.angle, 0.0f);
  EXPECT_EQ(none.axis, Point3(0.0f, 0.0f, 1.0f));
  const AngAxis flipped(Quat(0.0f, 0.0f, 0.0f, -1.0f));
  EXPECT_EQ(flipped.angle, 0.0f);
  // w < 0: the same rotation with the opposite axis and the angle kept in [0, pi].
  const AngAxis negative(Quat(-0.6f, 0.0f, 0.0f, -0.8f));
  EXPECT_NEAR(negative.angle, 2.0f * std::acos(0.8f), 1e-6f);
  EXPECT_NEAR(negative.axis.x, 1.0f, 1e-6f);
  Quat zero(0.0f, 0.0f, 0.0f, 0.0f);
  zero.Normalize();
  EXPECT_EQ(zero, Quat());
  Quat scaled(0.0f, 0.0f, 3.0f, 4.0f);
  scaled.Normalize();
  EXPECT_FLOAT_EQ(scaled.z, 0.6f);
  EXPECT_FLOAT_EQ(scaled.w, 0.8f);
}

TEST(QuatTest, SlerpEndpointsMidpointAndShortPath) {
  const Point3 axis = Normalize(Point3(0.0f, 1.0f, 1.0f));
  const Quat a(AngAxis(axis, 0.2f)), b(AngAxis(axis, 1.4f));
  EXPECT_LE(QuatDistance(Slerp(a, b, 0.0f), a), 1e-7f);
  EXPECT_LE(QuatDistance(Slerp(a, b, 1.0f), b), 1e-7f);
  const AngAxis mid(Slerp(a, b, 0.5f));
  EXPECT_NEAR(mid.angle, 0.8f, 1e-6f);
  EXPECT_NEAR(DotProd(mid.axis, axis), 1.0f, 1e-6f);
  // The same end given as -b: still the short way, through 0.8.
  const Quat negB(-b.x, -b.y, -b.z, -b.w);
  EXPECT_NEAR(AngAxis(Slerp(a, negB, 0.5f)).angle, 0.8f, 1e-6f);
  // Nearly equal ends take the linear path and stay unit.
  const Quat c(AngAxis(axis, 0.2001f));
  const Quat near = Slerp(a, c, 0.5f);
  EXPECT_NEAR(QuatDot(near, near), 1.0f, 1e-6f);
  EXPECT_NEAR(AngAxis(near).angle, 0.20005f, 1e-5f);
}

} // namespace
