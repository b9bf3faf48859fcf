/*
 * Turns a closed-form path into glTF animation keys. FlightKeys takes the position and axes of
 * each key from FlightPoseAt and passes the axes through Quaternion into flat arrays. FlightPoseAt
 * looks along the path's derivative, so a change to its position formula needs the matching change
 * in its velocity. No state is kept between calls.
 */
#include "examples/generate/ExampleFlight.h"

#include <algorithm>
#include <cmath>

namespace examples {

// With bits = 4, 0.3 scales to 4.8, rounds to 5 and comes back as 0.3125.
double Quantize(double v, int bits) { return std::round(std::ldexp(v, bits)) / std::ldexp(1.0, bits); }

Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The vector must not be zero, since its length is the divisor.
Vec3 Unit(Vec3 a) {
  const double n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return {a.x / n, a.y / n, a.z / n};
}

Axes CameraAxes(Vec3 forward, Vec3 worldUp, double bank) {
  const Vec3 f = Unit(forward);
  // The cross product vanishes when forward is parallel to worldUp, so the two must differ in
  // direction.
  const Vec3 r0 = Unit(Cross(f, worldUp));
  const Vec3 u0 = Cross(r0, f);
  const double c = std::cos(bank), s = std::sin(bank);
  return {r0 * c + u0 * s, u0 * c - r0 * s, f * -1.0};
}

std::array<float, 4> Quaternion(const Axes& a) {
  const double m00 = a.right.x, m01 = a.up.x, m02 = a.back.x;
  const double m10 = a.right.y, m11 = a.up.y, m12 = a.back.y;
  const double m20 = a.right.z, m21 = a.up.z, m22 = a.back.z;
  double x, y, z, w;
  const double trace = m00 + m11 + m22;
  // Each branch divides by four times a component that is well away from zero; dividing by a small
  // one would lose precision. The identity has trace 3, so s = 4 and w = 1.
  if (trace > 0) {
    const double s = 2.0 * std::sqrt(trace + 1.0);
    w = 0.25 * s, x = (m21 - m12) / s, y = (m02 - m20) / s, z = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
    w = (m21 - m12) / s, x = 0.25 * s, y = (m01 + m10) / s, z = (m02 + m20) / s;
  } else if (m11 > m22) {
    const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
    w = (m02 - m20) / s, x = (m01 + m10) / s, y = 0.25 * s, z = (m12 + m21) / s;
  } else {
    const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
    w = (m10 - m01) / s, x = (m02 + m20) / s, y = (m12 + m21) / s, z = 0.25 * s;
  }
  x = Quantize(x, 20), y = Quantize(y, 20), z = Quantize(z, 20), w = Quantize(w, 20);
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n), static_cast<float>(w / n)};
}

double SmoothStep(double a, double b, double u) {
  const double t = std::clamp((u - a) / (b - a), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}
double SmoothStepSlope(double a, double b, double u) {
  const double t = (u - a) / (b - a);
  return t <= 0.0 || t >= 1.0 ? 0.0 : 6.0 * t * (1.0 - t) / (b - a);
}

FlightPose FlightPoseAt(int k) {
  const double u = static_cast<double>(k) / (kFlightKeys - 1);
  const Vec3 p{-420.0 + 840.0 * u, 70.0 + 80.0 * SmoothStep(0.35, 0.75, u), 170.0 * std::sin(2.0 * base::kPi * u)};
  const Vec3 velocity{840.0, 80.0 * SmoothStepSlope(0.35, 0.75, u), 170.0 * 2.0 * base::kPi * std::cos(2.0 * base::kPi * u)};
  // Leaning into the turn: the right axis is +Z, and the path turns towards +Z where sin < 0.
  const double bank = 0.4 * std::sin(2.0 * base::kPi * u);
  return {{Quantize(p.x, 8), Quantize(p.y, 8), Quantize(p.z, 8)}, CameraAxes(velocity, {0, 1, 0}, bank)};
}

Flight FlightKeys() {
  Flight f;
  std::array<float, 4> previous{0, 0, 0, 1};
  for (int k = 0; k < kFlightKeys; ++k) {
    const FlightPose pose = FlightPoseAt(k);
    const Vec3 p = pose.position;
    std::array<float, 4> q = Quaternion(pose.axes);
    if (q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] + q[3] * previous[3] < 0) {
      for (float& c : q) c = -c; // keep LINEAR interpolation on the short way
    }
    // Stored after the sign flip, so each key is compared with what was really written before it.
    previous = q;
    f.times.push_back(static_cast<float>(k * 0.25));
    f.translations.insert(f.translations.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    f.rotations.insert(f.rotations.end(), q.begin(), q.end());
  }
  return f;
}

}  // namespace examples
