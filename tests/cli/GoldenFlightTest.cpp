// The golden script of the example's FlightCam (tests/data/cli/flightcam.v4.scr), which several
// tests and the package check compare the tool's export with, is held here to the flight the
// example generator meant: at every key frame, the position and the heading, pitch and bank of the
// generator's exact camera axes, within the dialect's two decimals. So the golden cannot simply
// be whatever the tool once wrote.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generate/ExampleFlight.h"

namespace {

using examples::Vec3;

/// glTF (Y up) to the host's Z-up world.
Vec3 HostFromGltf(Vec3 v) { return {v.x, -v.z, v.y}; }

struct Angles {
  double heading, pitch, bank;
};

/// The script's angles of a camera whose world axes are right, up and back (rows 0 to 2): the
/// heading of the back axis from +Y towards +X, then the pitch and bank of the axes with the
/// heading and then the pitch turned out, as the 4.0 dialect defines them.
Angles AnglesOf(Vec3 right, Vec3 up, Vec3 back) {
  (void)right;
  const double h = std::atan2(back.x, back.y);
  auto turnZ = [](Vec3 v, double a) {  // v * RotateZ(a), row vector
    return Vec3{v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), v.z};
  };
  auto turnX = [](Vec3 v, double a) {  // v * RotateX(a), row vector
    return Vec3{v.x, v.y * std::cos(a) - v.z * std::sin(a), v.y * std::sin(a) + v.z * std::cos(a)};
  };
  const Vec3 back1 = turnZ(back, h), up1 = turnZ(up, h);
  const double p = std::atan2(back1.z, back1.y);
  const Vec3 up2 = turnX(up1, -p);
  return {h, p, -std::atan2(up2.x, up2.z)};
}

std::vector<std::vector<double>> DataLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<double>> lines;
  std::string line;
  for (int skip = 0; skip < 2 && std::getline(in, line); ++skip) {
  }
  while (std::getline(in, line)) {
    std::vector<double> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(std::stod(field));
    lines.push_back(fields);
  }
  return lines;
}

TEST(GoldenFlight, KeyFramesAreTheGeneratorsFlightWithinTwoDecimals) {
  const auto lines = DataLines(TOLVARIN_CLI_DATA "/flightcam.v4.scr");
  ASSERT_EQ(lines.size(), static_cast<std::size_t>((examples::kFlightKeys - 1) * examples::kFramesPerFlightKey + 1));
  // Half the last printed digit, and a little for single-precision sampling.
  constexpr double kTolerance = 0.005 + 1e-4;
  for (int k = 0; k < examples::kFlightKeys; ++k) {
    SCOPED_TRACE("key " + std::to_string(k));
    const examples::FlightPose pose = examples::FlightPoseAt(k);
    const std::vector<double>& line = lines[static_cast<std::size_t>(k * examples::kFramesPerFlightKey)];
    ASSERT_EQ(line.size(), 6u);
    const Vec3 position = HostFromGltf(pose.position);
    const Angles a = AnglesOf(HostFromGltf(pose.axes.right), HostFromGltf(pose.axes.up), HostFromGltf(pose.axes.back));
    EXPECT_NEAR(line[0], position.x, kTolerance);
    EXPECT_NEAR(line[1], position.y, kTolerance);
    EXPECT_NEAR(line[2], position.z, kTolerance);
    EXPECT_NEAR(line[3], a.bank, kTolerance);
    EXPECT_NEAR(line[4], a.heading, kTolerance);
    EXPECT_NEAR(line[5], a.pitch, kTolerance);
  }
}

}  // namespace
