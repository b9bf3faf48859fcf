#include "geometry/CameraKeyRecord.h"

#include "base/Angles.h"
#include "host/geometry/Matrix3.h"

namespace {

constexpr float kTargetReach = 160.0f;
constexpr float kFieldOfViewDegrees = 50.0f;

} // namespace

CameraKeyRecord MakeCameraKeyRecord(int lineNumber, const double values[6]) {
  // The line's bank turns about the camera's Y axis first, the heading becomes pi - heading
  // about Z (taken in double, then rounded), and the pitch turns about X.
  const float yaw = static_cast<float>(values[3]);
  const float pitch = static_cast<float>(static_cast<double>(base::kPiSingle) - values[4]);
  const float roll = static_cast<float>(values[5]);
  const Matrix3 r = RotateYPRMatrix(yaw, pitch, roll);

  CameraKeyRecord record;
  record.frame = lineNumber - 1;
  record.position = Point3(values[0], values[1], values[2]);
  record.target = record.position + Point3(0.0f, kTargetReach, 0.0f) * r;
  record.upPoint = record.position + Point3(0.0f, 0.0f, 1.0f) * r;
  record.fovDegrees = kFieldOfViewDegrees;
  return record;
}

Point3 ViewDirection(const CameraKeyRecord& record) { return Normalize(record.target - record.position); }

Point3 UpDirection(const CameraKeyRecord& record) { return Normalize(record.upPoint - record.position); }
