#include "gltf/Axes.h"

namespace gltf::axes {
namespace {
// The axis change is the quaternion (s, 0, 0, s), s = sqrt(1/2): +90 degrees about X.
constexpr double kHalfSqrt2 = 0.70710678118654752440;
} // namespace

// c * q in Hamilton terms, expanded: (s(x + w), s(y - z), s(y + z), s(w - x)).
Quat RotationToHost(float x, float y, float z, float w) {
  const double s = kHalfSqrt2;
  return Quat(static_cast<float>(s * (double(x) + w)), static_cast<float>(s * (double(y) - z)),
              static_cast<float>(s * (double(y) + z)), static_cast<float>(s * (double(w) - x)));
}

// conj(c) * q: (s(x - w), s(y + z), s(z - y), s(w + x)).
void RotationToGltf(const Quat& q, float out[4]) {
  const double s = kHalfSqrt2;
  out[0] = static_cast<float>(s * (double(q.x) - q.w));
  out[1] = static_cast<float>(s * (double(q.y) + q.z));
  out[2] = static_cast<float>(s * (double(q.z) - q.y));
  out[3] = static_cast<float>(s * (double(q.w) + q.x));
}

} // namespace gltf::axes
