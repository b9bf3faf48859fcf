#pragma once
// The example flight's geometry, shared by the generator of the bundled examples and by the tests
// that hold the tool's output to the path the generator meant (not to what the tool once wrote).
#include <array>
#include <vector>

#include "base/Angles.h"

namespace examples {

/// Rounds to a multiple of 1/2^bits, exactly representable in float for the magnitudes used here.
double Quantize(double v, int bits);

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double s);
Vec3 Cross(Vec3 a, Vec3 b);
Vec3 Unit(Vec3 a);

/// A camera's axes looking along forward, banked by bank radians about it (positive tilts the
/// up axis to the left), with worldUp as the unbanked up. Right-handed: right x up = back.
struct Axes {
  Vec3 right, up, back;
};
Axes CameraAxes(Vec3 forward, Vec3 worldUp, double bank);

/// glTF rotation (x, y, z, w) of the column matrix [right up back], quantized and renormalized.
std::array<float, 4> Quaternion(const Axes& a);

double SmoothStep(double a, double b, double u);
double SmoothStepSlope(double a, double b, double u);

/// FlightCam's keys: 12 seconds at 24 frames a second, a key every 6 frames (0.25 s, exact in
/// float, on a frame at 24 fps and at no smaller candidate rate). An S of two turns with a bank
/// into each, and a climb in the middle. glTF axes (Y up).
inline constexpr int kFlightKeys = 49;
inline constexpr int kFramesPerFlightKey = 6;

/// Key k of the flight as meant: the position as stored (quantized) and the exact camera axes.
struct FlightPose {
  Vec3 position;
  Axes axes;
};
FlightPose FlightPoseAt(int k);

struct Flight {
  std::vector<float> times, translations, rotations;
};
Flight FlightKeys();

}  // namespace examples
