/*
 * Does the stateless arithmetic behind the TCB tracks. KeyTangentWeights and Ease serve plain
 * values and rotations alike. Rotations also go through LogUnit to apply the weights, back through
 * ExpUnit, and are blended by Squad.
 */
#include "runtime/scene/TcbSpline.h"

#include <cmath>

namespace runtime::tcb {

TangentWeights KeyTangentWeights(float tension, float continuity, float bias, double dtPrev, double dtNext) {
  const double t = 1.0 - tension;
  const double cm = 1.0 - continuity, cp = 1.0 + continuity;
  const double bm = 1.0 - bias, bp = 1.0 + bias;
  const double sum = dtPrev + dtNext;
  // Gaps of 10 and 30 give scales of 0.5 and 1.5.
  const double inScale = sum > 0.0 ? 2.0 * dtPrev / sum : 1.0;
  const double outScale = sum > 0.0 ? 2.0 * dtNext / sum : 1.0;
  return {static_cast<float>(0.5 * t * cm * bp * inScale), static_cast<float>(0.5 * t * cp * bm * inScale),
          static_cast<float>(0.5 * t * cp * bp * outScale), static_cast<float>(0.5 * t * cm * bm * outScale)};
}

float Ease(float u, float easeOut, float easeIn) {
  float a = easeOut < 0.0f ? 0.0f : easeOut, b = easeIn < 0.0f ? 0.0f : easeIn;
  const float s = a + b;
  if (s <= 0.0f) return u;
  if (s > 1.0f) {
    a /= s;
    b /= s;
  }
  // k makes the pieces meet: with a = b = 0.25 it is 2/3, and at u = 0.25 the first two both give
  // 1/6.
  const float k = 1.0f / (2.0f - a - b);
  if (u < a) return k / a * u * u;
  if (u < 1.0f - b) return k * (2.0f * u - a);
  const float v = 1.0f - u;
  return 1.0f - k / b * v * v;
}

Quat HamiltonProduct(const Quat& a, const Quat& b) { return b * a; }

Point3 LogUnit(const Quat& q) {
  float x = q.x, y = q.y, z = q.z, w = q.w;
  if (w < 0.0f) {
    x = -x;
    y = -y;
    z = -z;
    w = -w;
  }
  const float len = std::sqrt(x * x + y * y + z * z);
  // theta / len tends to 1 here, so the vector part already is the logarithm.
  if (len < 1e-12f) return {x, y, z};
  const float theta = std::atan2(len, w);
  const float f = theta / len;
  return {x * f, y * f, z * f};
}

Quat ExpUnit(const Point3& v) {
  const float theta = v.Length();
  if (theta < 1e-12f) return {v.x, v.y, v.z, 1.0f};
  const float f = std::sin(theta) / theta;
  return {v.x * f, v.y * f, v.z * f, std::cos(theta)};
}

Quat Squad(const Quat& q0, const Quat& q1, const Quat& a, const Quat& b, float u) {
  // The outer fraction is 0 at both ends, so the path meets q0 and q1.
  return Slerp(Slerp(q0, q1, u), Slerp(a, b, u), 2.0f * u * (1.0f - u));
}

} // namespace runtime::tcb
