#include "host/geometry/Quat.h"

#include <cmath>

// The quaternion is a Hamilton quaternion acting on column vectors as q v q*; a Matrix3 is the
// transpose of that column-vector matrix because its points are row vectors. The intermediate
// sums are taken in double so that round trips lose no more than the final single rounding.

namespace {

// 1 / |row|, so that a scaled row counts as its unit direction; a zero row stays as it is.
double InverseLength(const Point3& r) {
  const double len2 = static_cast<double>(r.x) * r.x + static_cast<double>(r.y) * r.y + static_cast<double>(r.z) * r.z;
  return len2 == 0.0 ? 1.0 : 1.0 / std::sqrt(len2);
}

} // namespace

Quat::Quat(const Matrix3& m) {
  const double s0 = InverseLength(m[0]), s1 = InverseLength(m[1]), s2 = InverseLength(m[2]);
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

Quat::Quat(const AngAxis& aa) {
  const float half = aa.angle * 0.5f;
  const float s = std::sin(half);
  x = aa.axis.x * s;
  y = aa.axis.y * s;
  z = aa.axis.z * s;
  w = std::cos(half);
}

void Quat::Normalize() {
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
void Quat::MakeMatrix(Matrix3& m) const {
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

Matrix3 Quat::ToMatrix() const {
  Matrix3 m;
  MakeMatrix(m);
  return m;
}

// Left operand first: this is the Hamilton product q * (*this).
Quat Quat::operator*(const Quat& q) const {
  return {q.w * x + w * q.x + (q.y * z - q.z * y),
          q.w * y + w * q.y + (q.z * x - q.x * z),
          q.w * z + w * q.z + (q.x * y - q.y * x),
          q.w * w - (q.x * x + q.y * y + q.z * z)};
}

float QuatDot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat Slerp(const Quat& a, const Quat& b, float u) {
  double d = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
             static_cast<double>(a.z) * b.z + static_cast<double>(a.w) * b.w;
  // q and -q are the same rotation; take the one nearer a for the short way round.
  const double sign = d < 0.0 ? -1.0 : 1.0;
  d *= sign;
  double wa, wb;
  if (d > 0.9995) {
    // Nearly equal: the sine below would lose its digits; a normalized lerp is as good.
    wa = 1.0 - u;
    wb = u;
  } else {
    const double theta = std::acos(d);
    const double st = std::sin(theta);
    wa = std::sin((1.0 - u) * theta) / st;
    wb = std::sin(u * theta) / st;
  }
  wb *= sign;
  Quat r(static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
         static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w));
  r.Normalize();
  return r;
}

// A quaternion and its negation are one rotation; the one with w >= 0 gives an angle in [0, pi].
AngAxis::AngAxis(const Quat& q) {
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
