#include "geometry/CameraSampling.h"

#include <cmath>

namespace {

struct Angles {
  double heading;
  double pitch;
  double bank;
};

// Turns a copy of m about Z until row 2 has no x, then about X until it has no z; the bank is
// then the angle of row 1 in the X-Z plane. Angles are taken in double from the float entries,
// and each rotation is applied with its angle rounded to single precision.
Angles HeadingPitchBank(const Matrix3& m) {
  Angles a{};
  a.heading = std::atan2(static_cast<double>(m[2].x), static_cast<double>(m[2].y));
  Matrix3 c = m;
  c.RotateZ(static_cast<float>(a.heading));
  const Point3 row2 = c.GetRow(2);
  a.pitch = std::atan2(static_cast<double>(row2.z), static_cast<double>(row2.y));
  c.RotateX(static_cast<float>(-a.pitch));
  const Point3 row1 = c.GetRow(1);
  a.bank = -std::atan2(static_cast<double>(row1.x), static_cast<double>(row1.z));
  return a;
}

Matrix3 NormalizedCopy(const Matrix3& m) {
  Matrix3 n = m;
  NormalizeAxisRows(n);
  return n;
}

// The point (0, 0, -d) in the camera's frame: d along the negative row-2 axis from the position.
Point3 TargetPoint(const Matrix3& normalized, float targetDistance) {
  return Point3(0.0f, 0.0f, -targetDistance) * normalized;
}

void RoundAngles(const Angles& a, float& heading, float& pitch, float& bank) {
  heading = static_cast<float>(a.heading);
  pitch = static_cast<float>(a.pitch);
  bank = static_cast<float>(a.bank);
}

} // namespace

void NormalizeAxisRows(Matrix3& m) {
  for (int i = 0; i < 3; ++i) {
    m.SetRow(i, Normalize(m.GetRow(i)));
  }
}

double ComputeBank(const Matrix3& m) { return HeadingPitchBank(m).bank; }

void ComputeHeadingPitchBank(const Matrix3& m, float& heading, float& pitch, float& bank) {
  RoundAngles(HeadingPitchBank(m), heading, pitch, bank);
}

double FocalLength(float fov) { return static_cast<double>(16.0f) / std::tan(static_cast<double>(fov) * 0.5); }

CameraSample SampleVersion4(const Matrix3& worldTransform) {
  const Matrix3 m = NormalizedCopy(worldTransform);
  CameraSample s;
  s.position = m.GetTrans();
  ComputeHeadingPitchBank(m, s.heading, s.pitch, s.bank);
  return s;
}

CameraSample SampleClassic(const Matrix3& worldTransform, float targetDistance) {
  const Matrix3 m = NormalizedCopy(worldTransform);
  CameraSample s;
  s.position = m.GetTrans();
  s.target = TargetPoint(m, targetDistance);
  s.bankDegrees = HeadingPitchBank(m).bank * kBankDegreesPerRadian;
  return s;
}

CameraSample SampleCamera(const Matrix3& worldTransform, float targetDistance, float fov) {
  const Matrix3 m = NormalizedCopy(worldTransform);
  CameraSample s;
  s.position = m.GetTrans();
  s.target = TargetPoint(m, targetDistance);
  const Angles a = HeadingPitchBank(m);
  RoundAngles(a, s.heading, s.pitch, s.bank);
  s.bankDegrees = a.bank * kBankDegreesPerRadian;
  s.focalLength = FocalLength(fov);
  return s;
}
