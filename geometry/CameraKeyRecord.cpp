#include "geometry/CameraKeyRecord.h"

#include "base/Angles.h"
#include "host/geometry/Matrix3.h"

namespace {

constexpr float kTargetReach = 160.0f;
constexpr float kFieldOfViewDegrees = 50.0f;

} // namespace

void KeptKeyFields(const double values[6], float kept[6]) {
  for (int i = 0; i < 6; ++i) kept[i] = static_cast<float>(values[i]);
  kept[4] = static_cast<float>(static_cast<double>(base::kPiSingle) - values[4]);
}

CameraKeyRecord MakeCameraKeyRecord(int lineNumber, const double values[6]) {
  float kept[6];
  KeptKeyFields(values, kept);
  // The line's bank turns about the camera's Y axis first (the matrix's yaw slot), the turned
  // heading about Z (its pitch slot), and the pitch about X (its roll slot).
  const float bank = kept[3];
  const float heading = kept[4];
  const float pitch = kept[5];
  const Matrix3 r = RotateYPRMatrix(bank, heading, pitch);

  CameraKeyRecord record;
  record.frame = lineNumber - 1;
  record.position = Point3(kept[0], kept[1], kept[2]);
  record.target = record.position + Point3(0.0f, kTargetReach, 0.0f) * r;
  record.upPoint = record.position + Point3(0.0f, 0.0f, 1.0f) * r;
  record.fovDegrees = kFieldOfViewDegrees;
  return record;
}

Point3 ViewDirection(const CameraKeyRecord& record) { return Normalize(record.target - record.position); }

Point3 UpDirection(const CameraKeyRecord& record) { return Normalize(record.upPoint - record.position); }
