#include "host/geometry/Quat.h"

#include <cmath>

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

