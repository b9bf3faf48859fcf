#pragma once
// One camera key read from a 4.0-dialect script line, stored as three points.

#include <cstdint>
#include <type_traits>

#include "host/geometry/Point3.h"

/// A camera key: the position, a point 160 units ahead on the line of sight and a point 1 unit
/// along the up direction. A plain value: tables of records are copied and freed bytewise.
struct CameraKeyRecord {
  std::int32_t frame = 0;
  Point3 position;
  Point3 target;
  Point3 upPoint;
  float fovDegrees = 0.0f;
};
static_assert(std::is_trivially_copyable_v<CameraKeyRecord>);
static_assert(std::is_trivially_destructible_v<CameraKeyRecord>);

/// The line's fields 1 to 6 as a record keeps them, in single precision: x, y, z, bank, the
/// heading turned to pi - heading (taken in double, then rounded), pitch.
void KeptKeyFields(const double values[6], float kept[6]);

/// The record of data line lineNumber (the first data line after the header is 1, and is frame 0)
/// from the line's fields 1 to 6 as read: x, y, z, bank, heading, pitch. Nothing is validated.
CameraKeyRecord MakeCameraKeyRecord(int lineNumber, const double values[6]);

/// Normalize(target - position), differences in single precision.
Point3 ViewDirection(const CameraKeyRecord& record);
/// Normalize(upPoint - position), differences in single precision.
Point3 UpDirection(const CameraKeyRecord& record);
