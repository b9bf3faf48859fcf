/*
 * Checks the host's vector, matrix and interval arithmetic against results worked out by hand or
 * by a second route through the same library. Points are row vectors throughout: a point stands
 * left of the matrix, and a product applies its left factor first. Exact comparison is kept for
 * cases whose floats come out exactly, while rotations are compared within small tolerances
 * through MaxDifference, which covers the translation row too. Random cases use fixed seeds, so a
 * failing iteration comes back on the next run.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "host/geometry/Interval.h"
#include "host/geometry/Matrix3.h"
#include "tests/host_geometry/RandomRotation.h"

using testgeom::MaxDifference;
using testgeom::RandomFrame;

namespace {

// A general affine transform with rotation, uneven scale and translation.
Matrix3 SomeTransform() {
  Matrix3 m = RotAngleAxisMatrix(Normalize(Point3(1.0f, -2.0f, 0.5f)), 0.7f);
  m.Scale({2.0f, 0.5f, 3.0f});
  m.Translate({4.0f, -5.0f, 6.0f});
  return m;
}

// A zero vector must come back as exact zeros, not the NaNs a plain division by its length would
// give. The vector (3, -4, 12) has length 13, and the two cross products fix the handedness: X x Y
// = Z and Y x Z = X.
TEST(Point3Test, NormalizeCrossAndZero) {
  EXPECT_EQ(Normalize(Point3(0.0f, 0.0f, 0.0f)), Point3(0.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(Normalize(Point3(3.0f, -4.0f, 12.0f)).Length(), 1.0f);
  EXPECT_EQ(Normalize(Point3(0.0f, -5.0f, 0.0f)), Point3(0.0f, -1.0f, 0.0f));
  EXPECT_EQ(CrossProd({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}), Point3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(CrossProd({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}), Point3(1.0f, 0.0f, 0.0f));
}

// The elementary rotations have the rows the library documents, and the angle-axis builder is
// the same rotation for each coordinate axis (right-handed: X turns towards Y about Z).
TEST(Matrix3Test, ElementaryRotationsAndAngleAxisAgree) {
  const float a = 0.3f, c = std::cos(a), s = std::sin(a);
  struct Case {
    Matrix3 built;
    Point3 axis;
    Point3 r0, r1, r2;
  };
  const Case cases[] = {
      {RotateXMatrix(a), {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0, c, s}, {0, -s, c}},
      {RotateYMatrix(a), {0.0f, 1.0f, 0.0f}, {c, 0, -s}, {0.0f, 1.0f, 0.0f}, {s, 0, c}},
      {RotateZMatrix(a), {0.0f, 0.0f, 1.0f}, {c, s, 0}, {-s, c, 0}, {0.0f, 0.0f, 1.0f}},
  };
  for (const Case& k : cases) {
    const Matrix3 expected(k.r0, k.r1, k.r2, {});
    EXPECT_LE(MaxDifference(k.built, expected), 1e-7f);
    EXPECT_LE(MaxDifference(RotAngleAxisMatrix(k.axis, a), expected), 1e-7f);
  }
  // A quarter turn about Z sends the row vector (1, 0, 0) to row 0 of the matrix, (c, s, 0), which
  // is about (0, 1, 0). This pins the direction of the turn without going through the expected
  // rows above.
  const Point3 turned = Point3(1.0f, 0.0f, 0.0f) * RotateZMatrix(1.5707964f);
  EXPECT_NEAR(turned.y, 1.0f, 1e-7f);
}

// Rotate* multiplies on the right, PreRotate* on the left, and A * B applies A first.
TEST(Matrix3Test, RotationSidesAndComposition) {
  const Matrix3 m = SomeTransform();
  const float a = -1.1f;
  struct Case {
    void (Matrix3::*rotate)(float);
    void (Matrix3::*preRotate)(float);
    Matrix3 (*make)(float);
  };
  const Case cases[] = {{&Matrix3::RotateX, &Matrix3::PreRotateX, &RotateXMatrix},
                        {&Matrix3::RotateY, &Matrix3::PreRotateY, &RotateYMatrix},
                        {&Matrix3::RotateZ, &Matrix3::PreRotateZ, &RotateZMatrix}};
  for (const Case& k : cases) {
    // Each rotation changes its matrix in place, so both sides start from their own copy and m
    // stays intact for the products they are compared with.
    Matrix3 right = m, left = m;
    (right.*k.rotate)(a);
    (left.*k.preRotate)(a);
    EXPECT_LE(MaxDifference(right, m * k.make(a)), 1e-5f);
    EXPECT_LE(MaxDifference(left, k.make(a) * m), 1e-5f);
  }
  const Point3 p(0.5f, -1.5f, 2.0f);
  const Matrix3 b = RotateYPRMatrix(0.2f, -0.4f, 1.3f);
  const Point3 once = p * (m * b), twice = (p * m) * b;
  EXPECT_LE(Length(once - twice), 1e-5f);
  // The second argument ends up as the Z rotation and the third, negated, as the X rotation, so
  // the argument order is not the order in which the turns are applied: Y first, then X, then Z.
  EXPECT_LE(MaxDifference(RotateYPRMatrix(0.2f, -0.4f, 1.3f),
                          RotateYMatrix(0.2f) * RotateXMatrix(-1.3f) * RotateZMatrix(-0.4f)),
            1e-6f);
  EXPECT_EQ(p * TransMatrix({1.0f, 2.0f, 3.0f}), p + Point3(1.0f, 2.0f, 3.0f));
  // A vector transform leaves out the translation row, so a pure translation returns p unchanged,
  // where the point product above moves it.
  EXPECT_EQ(VectorTransform(TransMatrix({1.0f, 2.0f, 3.0f}), p), p);
}

// What the heading-pitch-bank extraction relies on: RotateZ(h) with h = atan2(row2.x, row2.y)
// zeroes the x of row 2, and RotateX(-p) with p = atan2(row2.z, row2.y) then zeroes its z.
TEST(Matrix3Test, HeadingAndPitchRotationsZeroRowTwo) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 2000; ++i) {
    Matrix3 m = RandomFrame(rng);
    const Point3 r2 = m.GetRow(2);
    // With r = sqrt(x*x + y*y), sin h = x/r and cos h = y/r, so the new x is x*cos h - y*sin h = 0
    // and the new y is r, never negative beyond rounding. A row (0.6, 0.8, 0) becomes (0, 1, 0).
    m.RotateZ(static_cast<float>(std::atan2(static_cast<double>(r2.x), static_cast<double>(r2.y))));
    EXPECT_NEAR(m.GetRow(2).x, 0.0f, 2e-7f);
    EXPECT_GE(m.GetRow(2).y, -1e-7f);
    // Row 2 has to be read again here, because RotateZ has just changed the y that the pitch angle
    // is taken from.
    const Point3 z = m.GetRow(2);
    m.RotateX(static_cast<float>(-std::atan2(static_cast<double>(z.z), static_cast<double>(z.y))));
    EXPECT_NEAR(m.GetRow(2).z, 0.0f, 2e-7f);
    EXPECT_NEAR(m.GetRow(2).y, 1.0f, 4e-7f);
  }
}

TEST(Matrix3Test, InverseUndoesAndSingularGivesIdentity) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-10.0f, 10.0f);
  for (int i = 0; i < 200; ++i) {
    Matrix3 m = RandomFrame(rng);
    m.Scale({u(rng), u(rng), u(rng)});
    m.SetTrans({u(rng), u(rng), u(rng)});
    // The triple product of the rows is the determinant. Scales such as 0.1, 0.2 and 0.4 give
    // about 0.008, where the inverse grows so large that rounding could exceed the tolerance
    // below, so such draws are skipped.
    if (std::fabs(DotProd(m[0], CrossProd(m[1], m[2]))) < 1e-2f) {
      continue;
    }
    EXPECT_LE(MaxDifference(m * m.Inverse(), Matrix3()), 1e-3f);
  }
  // Row 2 is the sum of rows 0 and 1, so the determinant is 0. The fallback is the full identity:
  // the translation of 5 is dropped as well.
  const Matrix3 flat({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {5.0f, 5.0f, 5.0f});
  EXPECT_EQ(flat.Inverse(), Matrix3());
}

// The flags word only claims identity parts that are really there.
TEST(Matrix3Test, FlagsStayConservative) {
  struct Case {
    const char* what;
    void (*apply)(Matrix3&);
    std::uint32_t flags;
  };
  const Case cases[] = {
      {"identity", [](Matrix3&) {}, MAT_IDENT},
      {"translate", [](Matrix3& m) { m.Translate({1.0f, 0.0f, 0.0f}); }, ROT_IDENT | SCL_IDENT},
      {"set trans", [](Matrix3& m) { m.SetTrans({1.0f, 0.0f, 0.0f}); }, ROT_IDENT | SCL_IDENT},
      {"set axis row", [](Matrix3& m) { m.SetRow(1, {0.0f, 2.0f, 0.0f}); }, POS_IDENT},
      {"row write", [](Matrix3& m) { m[2].z = 3.0f; }, POS_IDENT},
      {"rotate", [](Matrix3& m) { m.RotateX(0.5f); }, POS_IDENT | SCL_IDENT},
      {"pre-rotate", [](Matrix3& m) { m.PreRotateZ(0.5f); }, POS_IDENT | SCL_IDENT},
      {"scale", [](Matrix3& m) { m.Scale({2.0f, 2.0f, 2.0f}); }, POS_IDENT | ROT_IDENT},
      {"product", [](Matrix3& m) { m = TransMatrix({1.0f, 2.0f, 3.0f}) * RotateYMatrix(0.1f); }, SCL_IDENT},
      {"inverse", [](Matrix3& m) { m = RotateYMatrix(0.1f).Inverse(); }, POS_IDENT | SCL_IDENT},
      {"reset", [](Matrix3& m) { m.Scale({2.0f, 2.0f, 2.0f}); m.IdentityMatrix(); }, MAT_IDENT},
      {"from rows", [](Matrix3& m) { m = Matrix3({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {}); }, 0},
  };
  // Every case starts from a fresh identity, and the flags are compared exactly, so losing a claim
  // that should survive fails just as a false claim does. Writing rows directly drops both the
  // rotation and scale claims, and building from rows claims nothing even when the rows are the
  // identity.
  for (const Case& k : cases) {
    Matrix3 m;
    k.apply(m);
    EXPECT_EQ(m.GetFlags(), k.flags) << k.what;
  }
}

// A single instant such as (0, 0) is not empty, and neither is an interval that merely starts at
// negative infinity.
TEST(IntervalTest, EmptyOnlyAtNegativeInfinity) {
  EXPECT_TRUE(Interval().Empty());
  EXPECT_FALSE(Interval(0, 0).Empty());
  EXPECT_FALSE(Interval(TIME_NEGINFINITY, 0).Empty());
  Interval i(3, 9);
  i.SetEmpty();
  EXPECT_EQ(i, Interval());
}

} // namespace
