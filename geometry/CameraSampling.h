#pragma once
// Turning a camera's world transform, target distance and field of view into the values a camera
// script writes for one frame. The host queries stay with the caller: these functions take values.

#include "base/Angles.h"
#include "host/geometry/Matrix3.h"
#include "host/geometry/Point3.h"

/// Radians to degrees for the classic dialect's bank: the single-precision constant 57.29578,
/// a little more than 180/pi, widened to double.
inline constexpr double kBankDegreesPerRadian = static_cast<double>(base::kDegreesPerRadianSingle);

/// Normalizes rows 0-2 in place. The translation is kept, and so is any shear: the rows are not
/// made orthogonal.
void NormalizeAxisRows(Matrix3& m);

/// The way a camera looks, in the frame its transform maps into: its local -Z axis (row 2,
/// negated). Unit length when the rows are normalized.
inline Point3 CameraViewAxis(const Matrix3& worldFromCamera) { return -worldFromCamera.GetRow(2); }
/// A camera's up direction in the same frame: its local +Y axis (row 1).
inline Point3 CameraUpAxis(const Matrix3& worldFromCamera) { return worldFromCamera.GetRow(1); }

/// The bank angle of the axis rows in radians, in double precision (not rounded to single).
double ComputeBank(const Matrix3& m);

/// Heading, pitch and bank of the axis rows in radians, each rounded to single precision.
void ComputeHeadingPitchBank(const Matrix3& m, float& heading, float& pitch, float& bank);

/// 16 / tan(fov / 2) in double from the single-precision field of view (radians). A zero field
/// of view gives an infinity.
double FocalLength(float fov);

/// The values of one sample. Each sampling function fills only the fields its dialect writes and
/// leaves the others zero.
struct CameraSample {
  Point3 position;
  Point3 target;
  float heading = 0.0f;
  float pitch = 0.0f;
  float bank = 0.0f;
  double bankDegrees = 0.0;
  double focalLength = 0.0;
};

/// The 4.0 dialect's values: position, heading, pitch and bank.
CameraSample SampleVersion4(const Matrix3& worldTransform);

/// The classic dialect's values without the focal length: position, target point and bank in
/// degrees. The caller adds FocalLength(fov) when it writes one, so that the field of view is
/// queried only then.
CameraSample SampleClassic(const Matrix3& worldTransform, float targetDistance);

/// Every value of one sample.
CameraSample SampleCamera(const Matrix3& worldTransform, float targetDistance, float fov);
