#pragma once
// Kochanek-Bartels (tension/continuity/bias) splines, after Kochanek and Bartels, "Interpolating
// Splines with Local Tension, Continuity, and Bias Control" (SIGGRAPH 1984).
//
// Choices of this runtime:
// - Tangents are per segment (Hermite on u in [0, 1]); for unevenly spaced keys a key's outgoing
//   tangent is scaled by 2 dtNext / (dtPrev + dtNext) and its incoming one by
//   2 dtPrev / (dtPrev + dtNext), so that the curve's speed does not jump at the key. With zero
//   parameters and even spacing the tangents are Catmull-Rom's, (p[i+1] - p[i-1]) / 2.
// - The end keys get natural tangents (zero second derivative at the end): with two keys the
//   track is a straight line at constant speed. The end keys' own parameters do not shape them.
// - Ease: a segment's parameter is remapped with the leaving key's easeOut and the arriving key's
//   easeIn (constant acceleration, constant speed, constant deceleration; a + b > 1 is scaled
//   down to 1).
// - Rotations interpolate unit quaternions with squad (Shoemake), the inner control points
//   derived from the same tangents taken in the quaternion logarithm.
#include "host/geometry/Point3.h"
#include "host/geometry/Quat.h"

namespace runtime::tcb {

/// Factors of a key's tangents: incoming = inPrev * (p - pPrev) + inNext * (pNext - p), outgoing
/// = outPrev * (p - pPrev) + outNext * (pNext - p), for dtPrev, dtNext > 0 (one may be 0).
struct TangentWeights {
  float inPrev, inNext, outPrev, outNext;
};
TangentWeights KeyTangentWeights(float tension, float continuity, float bias, double dtPrev, double dtNext);

/// The eased parameter of u in [0, 1].
float Ease(float u, float easeOut, float easeIn);

/// The cubic Hermite segment from p0 (tangent m0) to p1 (tangent m1) at u.
template <class V>
V Hermite(const V& p0, const V& m0, const V& p1, const V& m1, float u) {
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
  const float h10 = u3 - 2.0f * u2 + u;
  const float h01 = -2.0f * u3 + 3.0f * u2;
  const float h11 = u3 - u2;
  return p0 * h00 + m0 * h10 + p1 * h01 + m1 * h11;
}

// Quaternion helpers in Hamilton's product (a * b applies b first to a column vector); Quat's own
// operator* applies its left operand first, so HamiltonProduct(a, b) == b * a.
Quat HamiltonProduct(const Quat& a, const Quat& b);
/// The logarithm of a unit quaternion: half the rotation angle times the axis (the short way).
Point3 LogUnit(const Quat& q);
/// The inverse of LogUnit.
Quat ExpUnit(const Point3& v);
/// Squad between q0 and q1 with inner control points a (leaving q0) and b (arriving at q1).
Quat Squad(const Quat& q0, const Quat& q1, const Quat& a, const Quat& b, float u);
/// Squad(q0, q1, a, b, +0.0f) bit for bit, without its inverse cosine and sines: what a track gives
/// at a key's own time, where a sampled flight asks for it at every key.
Quat SquadAtStart(const Quat& q0, const Quat& q1, const Quat& a, const Quat& b);

} // namespace runtime::tcb
