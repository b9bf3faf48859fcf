#pragma once
#include <cmath>

// A point or direction of three single-precision components. Arithmetic is component by
// component in single precision, as the host geometry library does it.

class Point3 {
public:
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Point3() = default;
  constexpr Point3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  /// Narrows each component to single precision.
  constexpr Point3(double ax, double ay, double az)
      : x(static_cast<float>(ax)), y(static_cast<float>(ay)), z(static_cast<float>(az)) {}

  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  constexpr Point3 operator-() const { return {-x, -y, -z}; }
  constexpr Point3 operator+(const Point3& p) const { return {x + p.x, y + p.y, z + p.z}; }
  constexpr Point3 operator-(const Point3& p) const { return {x - p.x, y - p.y, z - p.z}; }
  constexpr Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
  constexpr Point3 operator/(float f) const { return {x / f, y / f, z / f}; }
  constexpr Point3& operator+=(const Point3& p) { x += p.x; y += p.y; z += p.z; return *this; }
  constexpr Point3& operator-=(const Point3& p) { x -= p.x; y -= p.y; z -= p.z; return *this; }
  constexpr bool operator==(const Point3& p) const = default;

  /// Euclidean length, in single precision.
  float Length() const;
};

constexpr Point3 operator*(float f, const Point3& p) { return p * f; }

/// Unit vector of the same direction; a zero vector comes back unchanged (no division by zero).
Point3 Normalize(const Point3& p);
/// The cross product a x b (right-handed).
Point3 CrossProd(const Point3& a, const Point3& b);
/// Dot product in single precision.
float DotProd(const Point3& a, const Point3& b);
/// Length, in single precision.
float Length(const Point3& p);

// The simple operations are inline: the export and import call them per frame and per line, and a
// call into the shared library for three multiplications would cost more than the work.

inline float Point3::Length() const { return std::sqrt(x * x + y * y + z * z); }

inline float Length(const Point3& p) { return p.Length(); }

inline float DotProd(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Point3 CrossProd(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Point3 Normalize(const Point3& p) {
  const float len = p.Length();
  if (len == 0.0f) {
    return p;
  }
  return {p.x / len, p.y / len, p.z / len};
}
