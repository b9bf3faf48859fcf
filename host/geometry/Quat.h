#pragma once
#include "host/geometry/Matrix3.h"
#include "host/geometry/Point3.h"

class AngAxis;

/// Rotation quaternion (x, y, z vector part, w scalar part) in the same right-handed convention as
/// RotAngleAxisMatrix: the rotation by angle a about unit axis u is (u sin(a/2), cos(a/2)).
class Quat {
public:
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  constexpr Quat() = default; // identity
  constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  /// The rotation of the matrix's upper 3x3 (rows 0-2, normalized first so that a scaled matrix works).
  explicit Quat(const Matrix3& m);
  explicit Quat(const AngAxis& aa);

  /// Scales to unit length (a zero quaternion becomes the identity).
  void Normalize();
  /// The rotation matrix (translation row zero).
  void MakeMatrix(Matrix3& m) const;
  Matrix3 ToMatrix() const;
  Quat Conjugate() const { return {-x, -y, -z, w}; }
  /// Composition with the left operand acting first, as for Matrix3.
  Quat operator*(const Quat& q) const;
  bool operator==(const Quat&) const = default;
};

/// Shortest-path spherical interpolation, u in [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float u);
/// Dot product of two quaternions (as 4-vectors).
float QuatDot(const Quat& a, const Quat& b);

/// A rotation as a unit axis and an angle in radians (right-handed).
class AngAxis {
public:
  Point3 axis{0.0f, 0.0f, 1.0f};
  float angle = 0.0f;

  constexpr AngAxis() = default;
  constexpr AngAxis(const Point3& ax, float an) : axis(ax), angle(an) {}
  /// The angle-axis form of a unit quaternion: angle in [0, pi], axis of unit length; the identity
  /// gives angle 0 and axis (0, 0, 1).
  explicit AngAxis(const Quat& q);
};
