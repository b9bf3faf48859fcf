// A 4.0 line written from a camera's sampled angles and read back as a key record gives the
// camera's view and up directions again: the proof that sampling, the rotation builders and the
// key records share one convention.

#include <cstdio>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "geometry/CameraKeyRecord.h"
#include "geometry/CameraSampling.h"
#include "geometry/KeyOrientation.h"
#include "tests/host_geometry/RandomRotation.h"

using testgeom::AngleDegrees;
using testgeom::RandomFrame;

namespace {

// What two printed decimals allow: each angle moves by up to 0.005 rad.
constexpr double kDirectionToleranceDegrees = 0.75;

// The value the 4.0 writer prints and the reader converts back.
double ThroughTwoDecimals(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%10.2lf", static_cast<double>(v));
  return std::strtod(text, nullptr);
}

// A camera at a random place whose view is -row 2 and whose up is row 1.
Matrix3 RandomCamera(std::mt19937& rng) {
  std::uniform_real_distribution<float> place(-1000.0f, 1000.0f);
  Matrix3 m = RandomFrame(rng);
  m.SetTrans({place(rng), place(rng), place(rng)});
  return m;
}

// The record read back from the line written for world transform m.
CameraKeyRecord WrittenAndRead(const Matrix3& m, int lineNumber) {
  const CameraSample s = SampleVersion4(m);
  const double fields[6] = {ThroughTwoDecimals(s.position.x), ThroughTwoDecimals(s.position.y),
                            ThroughTwoDecimals(s.position.z), ThroughTwoDecimals(s.bank),
                            ThroughTwoDecimals(s.heading),    ThroughTwoDecimals(s.pitch)};
  return MakeCameraKeyRecord(lineNumber, fields);
}

// Two decimals, then the rounding of the read value to single precision.
float PositionTolerance(float v) {
  const float a = std::fabs(v);
  return 0.005f + (std::nextafter(a, 2.0f * a + 1.0f) - a);
}

TEST(RoundTripTest, WrittenLineReadsBackToViewAndUp) {
  std::mt19937 rng(20240601);
  double worstView = 0.0, worstUp = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const Matrix3 camera = RandomCamera(rng);
    const CameraKeyRecord r = WrittenAndRead(camera, 1);
    const double view = AngleDegrees(ViewDirection(r), -camera.GetRow(2));
    const double up = AngleDegrees(UpDirection(r), camera.GetRow(1));
    ASSERT_LE(view, kDirectionToleranceDegrees) << i;
    ASSERT_LE(up, kDirectionToleranceDegrees) << i;
    const Point3 p = camera.GetTrans();
    for (int c = 0; c < 3; ++c) {
      ASSERT_LE(std::fabs(r.position[c] - p[c]), PositionTolerance(p[c])) << i;
    }
    worstView = std::fmax(worstView, view);
    worstUp = std::fmax(worstUp, up);
  }
  RecordProperty("worstViewDegrees", std::to_string(worstView));
  RecordProperty("worstUpDegrees", std::to_string(worstUp));
  std::printf("worst view %.4f, worst up %.4f degrees\n", worstView, worstUp);
}

// Rotation keys are relative: accumulated record by record from the rest directions, the key
// rotations turn the rest view and up onto every record's. Each key leaves a turn undone whose
// cosine is within 1e-6 of 1 (up to 0.081 degrees), and what one key leaves undone the later keys
// keep, so the accumulated directions drift slowly; the bound covers that drift for this flight.
TEST(RoundTripTest, AccumulatedKeyRotationsFollowTheRecords) {
  constexpr double kUndoneDegrees = 0.0811; // acos(1 - 1e-6)
  std::mt19937 rng(424242);
  std::uniform_real_distribution<float> step(-0.3f, 0.3f);
  Matrix3 camera = RandomCamera(rng);
  Matrix3 accumulated;
  Point3 previousView = kRestView, previousUp = kRestUp;
  double worstView = 0.0, worstUp = 0.0;
  for (int line = 1; line <= 1000; ++line) {
    // A flight: small turns most of the time, a jump to a fresh orientation now and then.
    if (line % 97 == 0) {
      camera = RandomCamera(rng);
    } else {
      const Point3 axis = testgeom::RandomDirection(rng);
      camera = camera * RotAngleAxisMatrix(axis, step(rng));
    }
    const CameraKeyRecord r = WrittenAndRead(camera, line);
    const Matrix3 key = OrientFromPrevious(r, previousView, previousUp);
    EXPECT_LE(AngleDegrees(previousView * key, ViewDirection(r)), kUndoneDegrees) << line;
    EXPECT_LE(AngleDegrees(previousUp * key, UpDirection(r)), kUndoneDegrees) << line;
    accumulated = accumulated * key;
    previousView = ViewDirection(r);
    previousUp = UpDirection(r);
    worstView = std::fmax(worstView, AngleDegrees(kRestView * accumulated, previousView));
    worstUp = std::fmax(worstUp, AngleDegrees(kRestUp * accumulated, previousUp));
  }
  EXPECT_LE(worstView, 1.0);
  EXPECT_LE(worstUp, 1.0);
  std::printf("accumulated drift over 1000 keys: view %.4f, up %.4f degrees\n", worstView, worstUp);
}

} // namespace
