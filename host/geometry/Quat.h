#pragma once
#include <cmath>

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

// Inline: the chain of an import's rotation keys calls these once or twice a key, each on the
// one before's result, and the compiler schedules them together. The arithmetic is what it was
// out of line: the build contracts no multiply-add.
//
// The quaternion is a Hamilton quaternion acting on column vectors as q v q*; a Matrix3 is the
// transpose of that column-vector matrix because its points are row vectors. The intermediate
// sums are taken in double so that round trips lose no more than the final single rounding.

namespace quat_detail {

// 1 / |row|, so that a scaled row counts as its unit direction; a zero row stays as it is.
inline double InverseLength(const Point3& r) {
  const double len2 = static_cast<double>(r.x) * r.x + static_cast<double>(r.y) * r.y + static_cast<double>(r.z) * r.z;
  return len2 == 0.0 ? 1.0 : 1.0 / std::sqrt(len2);
}

} // namespace quat_detail

inline Quat::Quat(const Matrix3& m) {
  const double s0 = quat_detail::InverseLength(m[0]), s1 = quat_detail::InverseLength(m[1]),
               s2 = quat_detail::InverseLength(m[2]);
  // Column-vector matrix entries R[i][j] = row j, component i, of the normalized rows.
  const double m00 = m[0].x * s0, m01 = m[1].x * s1, m02 = m[2].x * s2;
  const double m10 = m[0].y * s0, m11 = m[1].y * s1, m12 = m[2].y * s2;
  const double m20 = m[0].z * s0, m21 = m[1].z * s1, m22 = m[2].z * s2;
  const double trace = m00 + m11 + m22;
  double qx, qy, qz, qw;
  // Shepperd's method: divide by the largest of the four candidates to stay well conditioned.
  if (trace > 0.0) {
    const double s = 2.0 * std::sqrt(trace + 1.0);
    qw = 0.25 * s;
    qx = (m21 - m12) / s;
    qy = (m02 - m20) / s;
    qz = (m10 - m01) / s;
  } else if (m00 >= m11 && m00 >= m22) {
    const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
    qw = (m21 - m12) / s;
    qx = 0.25 * s;
    qy = (m01 + m10) / s;
    qz = (m02 + m20) / s;
  } else if (m11 >= m22) {
    const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
    qw = (m02 - m20) / s;
    qx = (m01 + m10) / s;
    qy = 0.25 * s;
    qz = (m12 + m21) / s;
  } else {
    const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
    qw = (m10 - m01) / s;
    qx = (m02 + m20) / s;
    qy = (m12 + m21) / s;
    qz = 0.25 * s;
  }
  x = static_cast<float>(qx);
  y = static_cast<float>(qy);
  z = static_cast<float>(qz);
  w = static_cast<float>(qw);
}

inline Quat::Quat(const AngAxis& aa) {
  const float half = aa.angle * 0.5f;
  const float s = std::sin(half);
  x = aa.axis.x * s;
  y = aa.axis.y * s;
  z = aa.axis.z * s;
  w = std::cos(half);
}

inline void Quat::Normalize() {
  const double n = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                             static_cast<double>(z) * z + static_cast<double>(w) * w);
  if (n == 0.0) {
    *this = Quat();
    return;
  }
  const double inv = 1.0 / n;
  x = static_cast<float>(x * inv);
  y = static_cast<float>(y * inv);
  z = static_cast<float>(z * inv);
  w = static_cast<float>(w * inv);
}

// Scaled by 2 / |q|^2, so a quaternion that is not quite unit still gives a rotation.
inline void Quat::MakeMatrix(Matrix3& m) const {
  const double n = static_cast<double>(x) * x + static_cast<double>(y) * y +
                   static_cast<double>(z) * z + static_cast<double>(w) * w;
  m.IdentityMatrix();
  if (n == 0.0) {
    return;
  }
  const double s = 2.0 / n;
  const double xx = s * x * x, yy = s * y * y, zz = s * z * z;
  const double xy = s * x * y, xz = s * x * z, yz = s * y * z;
  const double wx = s * w * x, wy = s * w * y, wz = s * w * z;
  m.SetRow(0, Point3(1.0 - yy - zz, xy + wz, xz - wy));
  m.SetRow(1, Point3(xy - wz, 1.0 - xx - zz, yz + wx));
  m.SetRow(2, Point3(xz + wy, yz - wx, 1.0 - xx - yy));
}

inline Matrix3 Quat::ToMatrix() const {
  Matrix3 m;
  MakeMatrix(m);
  return m;
}

// Left operand first: this is the Hamilton product q * (*this).
inline Quat Quat::operator*(const Quat& q) const {
  return {q.w * x + w * q.x + (q.y * z - q.z * y),
          q.w * y + w * q.y + (q.z * x - q.x * z),
          q.w * z + w * q.z + (q.x * y - q.y * x),
          q.w * w - (q.x * x + q.y * y + q.z * z)};
}

// A quaternion and its negation are one rotation; the one with w >= 0 gives an angle in [0, pi].
inline AngAxis::AngAxis(const Quat& q) {
  double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
  if (qw < 0.0) {
    qx = -qx;
    qy = -qy;
    qz = -qz;
    qw = -qw;
  }
  const double len = std::sqrt(qx * qx + qy * qy + qz * qz);
  if (len == 0.0) {
    return; // the identity: angle 0 about (0, 0, 1)
  }
  axis = Point3(qx / len, qy / len, qz / len);
  angle = static_cast<float>(2.0 * std::atan2(len, qw));
}
