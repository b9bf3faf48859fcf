/*
 * Converts points and rotations between a file's world axes and the host's, and builds such
 * conversions from stated axes or a root transform. Points go through the from and sign tables and
 * rotations through the quaternion, so both must describe the same turn; AxesFromPermutation
 * derives the quaternion from the tables to ensure that. A root transform is first read by
 * AxisMapOf, then joined to the file's world by Compose, which sends the joined tables through
 * AxesFromPermutation again.
 */
#include "scene/Axes.h"

#include <cmath>

namespace scene {
namespace {

using Q = std::array<double, 4>;  // x, y, z, w

/// a * b in Hamilton terms.
Q Multiply(const Q& a, const Q& b) {
  // The product is not commutative: as a rotation, b acts first and a second.
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

Quat ToQuat(const Q& q) {
  return Quat(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]));
}

} // namespace

Point3 WorldAxes::PointToHost(float x, float y, float z) const {
  // With kYUp, the file point (1, 2, 3) becomes (1, -3, 2).
  const float file[3] = {x, y, z};
  return {sign[0] * file[from[0]], sign[1] * file[from[1]], sign[2] * file[from[2]]};
}

void WorldAxes::PointFromHost(const Point3& p, float out[3]) const {
  const float host[3] = {p.x, p.y, p.z};
  // The inverse scatters where PointToHost gathers, and a sign of 1 or -1 undoes itself: (1, -3,
  // 2) goes back to (1, 2, 3) under kYUp. Each slot of out is filled because from is a
  // permutation.
  for (int i = 0; i < 3; ++i) out[from[static_cast<std::size_t>(i)]] = static_cast<float>(sign[static_cast<std::size_t>(i)]) * host[i];
}

Quat WorldAxes::RotationToHost(float x, float y, float z, float w) const {
  // The change multiplies from the left, so it acts after the file's rotation and leaves the
  // node's local frame alone.
  return ToQuat(Multiply(rotation, {x, y, z, w}));
}

void WorldAxes::RotationFromHost(const Quat& q, float out[4]) const {
  // Negating x, y and z inverts a quaternion only at unit length, which rotation must therefore
  // have.
  const Q back = Multiply({-rotation[0], -rotation[1], -rotation[2], rotation[3]}, {q.x, q.y, q.z, q.w});
  for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(back[static_cast<std::size_t>(i)]);
}

std::optional<WorldAxes> AxesFromPermutation(std::array<int, 3> from, std::array<int, 3> sign) {
  // m[i][j]: host axis i takes sign[i] times file axis j (column vectors: host = m * file).
  double m[3][3] = {};
  bool used[3] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    // The range test has to come before used[from[i]], which would otherwise be read out of
    // bounds.
    if (from[i] < 0 || from[i] > 2 || used[from[i]] || (sign[i] != 1 && sign[i] != -1)) return std::nullopt;
    used[from[i]] = true;
    m[i][from[i]] = sign[i];
  }
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // A signed permutation has determinant 1 or -1, and -1 is a mirror, which no quaternion can
  // express.
  if (det < 0.0) return std::nullopt;
  // The rotation matrix's quaternion, from its largest diagonal term for accuracy.
  Q q;
  const double trace = m[0][0] + m[1][1] + m[2][2];
  // For kYUp's tables the trace is 1, so s is about 2.828 and x and w both come to 0.7071. A half
  // turn has trace -1, which would make this s zero; the other branches divide by a term that
  // stays large.
  if (trace > 0.0) {
    const double s = std::sqrt(trace + 1.0) * 2.0;
    q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25 * s};
  } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
    const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0;
    q = {0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] >= m[2][2]) {
    const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0;
    q = {(m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0;
    q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s, (m[1][0] - m[0][1]) / s};
  }
  WorldAxes axes;
  axes.from = from;
  axes.sign = sign;
  axes.rotation = q;
  return axes;
}

Point3 WorldFrame::PointToHost(float x, float y, float z) const {
  // The offset is already in host axes and metres, so it is added after the turn and the scale.
  const Point3 p = axes.PointToHost(x, y, z);
  return {static_cast<float>(p.x * scale + offset[0]), static_cast<float>(p.y * scale + offset[1]),
          static_cast<float>(p.z * scale + offset[2])};
}

std::optional<AxisMap> AxisMapOf(const float (&rows)[3][3], const std::array<float, 3>& t) {
  AxisMap c;
  for (int i = 0; i < 3; ++i) {
    int big = 0;
    for (int j = 1; j < 3; ++j) if (std::fabs(rows[i][j]) > std::fabs(rows[i][big])) big = j;
    const double k = std::fabs(rows[i][big]);
    // Written as a negated test so that a NaN in k is refused along with zero.
    if (!(k > 0.0) || !std::isfinite(k)) return std::nullopt;
    // The tolerance is relative: beside a term of 100, a stray 0.00005 passes and is dropped,
    // since the limit is 0.0001.
    for (int j = 0; j < 3; ++j) if (j != big && std::fabs(rows[i][j]) > 1e-6 * k) return std::nullopt;
    if (i > 0 && std::fabs(k - c.scale) > 1e-6 * k) return std::nullopt;
    c.scale = k;
    c.from[static_cast<std::size_t>(i)] = big;
    c.sign[static_cast<std::size_t>(i)] = rows[i][big] < 0 ? -1 : 1;
  }
  if (!std::isfinite(t[0]) || !std::isfinite(t[1]) || !std::isfinite(t[2])) return std::nullopt;
  c.translation = t;
  return c;
}

std::optional<WorldFrame> Compose(const WorldFrame& world, const AxisMap& inner) {
  std::array<int, 3> from{}, sign{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Host axis i reads the middle frame's axis through, which in turn reads an axis of the inner
    // input, so the indices chain and the signs multiply.
    const auto through = static_cast<std::size_t>(world.axes.from[i]);
    from[i] = inner.from[through];
    sign[i] = world.axes.sign[i] * inner.sign[through];
  }
  // AxisMapOf lets a mirror pass; an inner map that mirrors under a proper world is refused here.
  auto axes = AxesFromPermutation(from, sign);
  if (!axes) return std::nullopt;
  WorldFrame c{*axes, world.scale * inner.scale, {}};
  // The inner translation is in the file's world, so it is turned and scaled before it joins the
  // offset. Under kYUp with scale 0.01, (0, 100, 0) adds (0, 0, 1).
  const Point3 t = world.axes.PointToHost(inner.translation[0], inner.translation[1], inner.translation[2]);
  c.offset = {world.offset[0] + t.x * world.scale, world.offset[1] + t.y * world.scale, world.offset[2] + t.z * world.scale};
  return c;
}

} // namespace scene
