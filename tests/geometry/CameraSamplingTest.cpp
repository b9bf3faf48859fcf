#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "geometry/CameraSampling.h"
#include "tests/host_geometry/RandomRotation.h"

using testgeom::RandomFrame;

namespace {

std::string Six(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

// A camera frame whose bank is exactly pi/2: row 2 along +Y (heading 0, pitch 0), row 1 along -X.
Matrix3 QuarterBankFrame() {
  return Matrix3({0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 3.0f});
}

TEST(CameraSamplingTest, ScaledAxisRowsSampleLikeUnitRows) {
  std::mt19937 rng(31);
  for (int i = 0; i < 500; ++i) {
    Matrix3 unit = RandomFrame(rng);
    unit.SetTrans({10.0f, -20.0f, 30.0f});
    Matrix3 scaled = unit;
    scaled.SetRow(0, unit[0] * 2.0f);
    scaled.SetRow(1, unit[1] * 3.0f);
    scaled.SetRow(2, unit[2] * 4.0f);
    const CameraSample a = SampleCamera(unit, 50.0f, 0.8f), b = SampleCamera(scaled, 50.0f, 0.8f);
    EXPECT_EQ(a.position, b.position);
    EXPECT_NEAR(a.heading, b.heading, 2e-6f) << i;
    EXPECT_NEAR(a.pitch, b.pitch, 2e-6f) << i;
    // The bank wraps at +-pi; compare it as an angle.
    EXPECT_NEAR(std::sin(a.bank - b.bank), 0.0f, 2e-6f) << i;
    EXPECT_NEAR(std::sin((a.bankDegrees - b.bankDegrees) / kBankDegreesPerRadian), 0.0, 2e-6) << i;
    EXPECT_LE(Length(a.target - b.target), 1e-4f) << i;
    EXPECT_NEAR(Length(b.target - b.position), 50.0f, 1e-4f) << i;
    EXPECT_LE(Length(b.position - b.target - unit[2] * 50.0f), 1e-4f) << i;
  }
}

// Row 2 along Z has x = y = +0: the heading is 0 and the turn about Z changes nothing.
TEST(CameraSamplingTest, VerticalViewHasZeroHeading) {
  for (const float z : {1.0f, -1.0f}) {
    const Matrix3 m({1.0f, 0.0f, 0.0f}, {0.0f, z, 0.0f}, {0.0f, 0.0f, z}, {});
    float heading = 1.0f, pitch = 0.0f, bank = 0.0f;
    ComputeHeadingPitchBank(m, heading, pitch, bank);
    EXPECT_EQ(heading, 0.0f);
    EXPECT_FALSE(std::signbit(heading));
    Matrix3 turned = m;
    turned.RotateZ(heading);
    EXPECT_EQ(turned, m);
    EXPECT_NEAR(std::fabs(pitch), 1.5707964f, 1e-6f);
  }
}

// The bank of ComputeBank is the double-precision angle; ComputeHeadingPitchBank rounds it.
TEST(CameraSamplingTest, BankStaysDoubleUntilRounded) {
  std::mt19937 rng(5);
  for (int i = 0; i < 500; ++i) {
    const Matrix3 m = RandomFrame(rng);
    Matrix3 n = m;
    NormalizeAxisRows(n);
    float heading, pitch, bank;
    ComputeHeadingPitchBank(n, heading, pitch, bank);
    EXPECT_EQ(static_cast<float>(ComputeBank(n)), bank);
    EXPECT_EQ(SampleCamera(m, 1.0f, 1.0f).bank, bank);
    EXPECT_EQ(SampleVersion4(m).heading, heading);
    EXPECT_EQ(SampleVersion4(m).pitch, pitch);
    EXPECT_EQ(SampleClassic(m, 1.0f).bankDegrees, ComputeBank(n) * kBankDegreesPerRadian);
  }
  EXPECT_EQ(ComputeBank(QuarterBankFrame()), 1.5707963267948966);
}

// Printed figures the classic dialect depends on: the single-precision degree factor applied to
// the unrounded bank, the tangent of the single-precision field of view, and -0.0 kept.
TEST(CameraSamplingTest, ClassicFiguresPrintAsExpected) {
  EXPECT_EQ(Six(SampleClassic(QuarterBankFrame(), 10.0f).bankDegrees), "90.000001");
  EXPECT_EQ(Six(FocalLength(static_cast<float>(3.14159265358979323846 / 2))), "15.999999");
  EXPECT_EQ(Six(FocalLength(0.87266463f)), "34.312111");
  EXPECT_TRUE(std::isinf(FocalLength(0.0f)));
  // Looking along +Y with up +Z: heading pi, pitch 0 and a bank of -0.0.
  const Matrix3 alongY({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, {});
  const CameraSample s = SampleCamera(alongY, 100.0f, 0.8f);
  EXPECT_EQ(Six(s.bankDegrees), "-0.000000");
  EXPECT_FLOAT_EQ(s.heading, 3.1415927f);
  EXPECT_EQ(s.pitch, 0.0f);
  EXPECT_EQ(s.target, Point3(0.0f, 100.0f, 0.0f));
}

TEST(CameraSamplingTest, TargetPointAtDistance) {
  const Matrix3 m = QuarterBankFrame();
  EXPECT_EQ(SampleClassic(m, 0.0f).target, m.GetTrans());
  EXPECT_EQ(SampleClassic(m, 10.0f).target, Point3(1.0f, -8.0f, 3.0f));
  // Only the dialect's own values are filled.
  const CameraSample four = SampleVersion4(m);
  EXPECT_EQ(four.target, Point3());
  EXPECT_EQ(four.focalLength, 0.0);
  EXPECT_EQ(SampleClassic(m, 10.0f).heading, 0.0f);
}

} // namespace
