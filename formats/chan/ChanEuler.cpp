#include "formats/chan/ChanEuler.h"

#include <cmath>

#include "base/Angles.h"

namespace chan {
namespace {

/// Below this cos(ry) the rotation is taken as gimbal-locked: rx and rz are then no longer apart,
/// and their sum or difference is what the matrix holds.
constexpr double kGimbal = 1e-7;

Quaternion Multiply(const Quaternion& a, const Quaternion& b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

/// std::round(degrees / 360.0), bit for bit, mostly without its division and library call: the
/// choice of angles runs key after key on one thread, and each key asks this six times on the
/// path from one key's angles to the next's.
/// y = degrees * (1 / 360) is within 4e-16 |y| of the quotient that round is given (each is one
/// or two roundings of the same exact value), so where y lies more than 1e-6 from every half
/// turn, as it does below 1e8 turns unless it is that near one, y rounds to the same whole number;
/// half way cases go away from zero, and a zero keeps the quotient's sign, which is y's. The
/// nearest whole number comes from adding and taking away 1.5 * 2^52, where the doubles are whole
/// numbers (its ties go to even, but ties are among the cases left to round).
double RoundTurns(double degrees) {
  constexpr double kWhole = 6755399441055744.0; // 1.5 * 2^52
  const double y = degrees * (1.0 / 360.0);
  if (std::fabs(y) < 1e8) {
    const double whole = (y + kWhole) - kWhole;
    if (std::fabs(y - whole) < 0.5 - 1e-6) return std::copysign(whole, y);
  }
  return std::round(degrees / 360.0);
}

/// angle moved by whole turns to lie within half a turn of near.
double Nearest(double angle, double near) { return angle + 360.0 * RoundTurns(near - angle); }

EulerDegrees NearestTurns(const EulerDegrees& e, const EulerDegrees& near) {
  return {Nearest(e.x, near.x), Nearest(e.y, near.y), Nearest(e.z, near.z)};
}

double Distance(const EulerDegrees& a, const EulerDegrees& b) {
  return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

} // namespace

Quaternion QuaternionFromEuler(const EulerDegrees& e) {
  const double hx = 0.5 * e.x * base::kRadiansPerDegree, hy = 0.5 * e.y * base::kRadiansPerDegree, hz = 0.5 * e.z * base::kRadiansPerDegree;
  const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)}, qy{0, std::sin(hy), 0, std::cos(hy)},
      qz{0, 0, std::sin(hz), std::cos(hz)};
  return Multiply(qz, Multiply(qy, qx));
}

EulerCandidates EulerCandidatesOf(const Quaternion& q) {
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  // The entries of the rotation matrix (column vectors) that the angles are read from.
  const double m00 = 1 - 2 * (y * y + z * z), m10 = 2 * (x * y + z * w), m20 = 2 * (x * z - y * w);
  const double m21 = 2 * (y * z + x * w), m22 = 1 - 2 * (x * x + y * y);
  const double m11 = 1 - 2 * (x * x + z * z), m12 = 2 * (y * z - x * w);
  const double cy = std::hypot(m00, m10);
  EulerCandidates c;
  if (cy < kGimbal) {
    c.first = {std::atan2(-m12, m11) * base::kDegreesPerRadian, std::atan2(-m20, cy) * base::kDegreesPerRadian,
               0.0};
    c.locked = true;
    return c;
  }
  c.first = {std::atan2(m21, m22) * base::kDegreesPerRadian, std::atan2(-m20, cy) * base::kDegreesPerRadian,
             std::atan2(m10, m00) * base::kDegreesPerRadian};
  c.second = {std::atan2(-m21, -m22) * base::kDegreesPerRadian, std::atan2(-m20, -cy) * base::kDegreesPerRadian,
              std::atan2(-m10, -m00) * base::kDegreesPerRadian};
  return c;
}

namespace {

/// NearestCandidate, here where the loops that call it see it: each key's choice waits for the
/// key before's, so what counts is the path from one to the next, which a call and its result
/// through memory would lengthen.
inline EulerDegrees Choose(const EulerCandidates& c, const EulerDegrees& previous) {
  const EulerDegrees first = NearestTurns(c.first, previous);
  if (c.locked) return first;
  const EulerDegrees second = NearestTurns(c.second, previous);
  const bool takeFirst = Distance(first, previous) <= Distance(second, previous);
  return {takeFirst ? first.x : second.x, takeFirst ? first.y : second.y, takeFirst ? first.z : second.z};
}

} // namespace

EulerDegrees NearestCandidate(const EulerCandidates& c, const EulerDegrees& previous) { return Choose(c, previous); }

EulerDegrees ChooseInOrder(EulerCandidates* keys, std::size_t count, EulerDegrees previous) {
  for (std::size_t i = 0; i < count; ++i) {
    previous = Choose(keys[i], previous);
    keys[i].first = previous;
  }
  return previous;
}

EulerDegrees EulerFromQuaternion(const Quaternion& q, const EulerDegrees& previous) {
  return NearestCandidate(EulerCandidatesOf(q), previous);
}

} // namespace chan
