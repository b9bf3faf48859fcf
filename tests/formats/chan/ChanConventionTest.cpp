// The conventions of a .chan line, shown against Blender's own numbers: the Euler order, the
// axes and the field-of-view column, on lines Blender wrote and lines Blender read, and on the
// two cameras of the Blender fixture scene at every frame.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "ChanTestSupport.h"
#include "formats/chan/ChanEuler.h"

namespace chantest {
namespace {

using chan::EulerDegrees;
using chan::Quaternion;

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix Product(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

/// The rotation by degrees about axis (0 x, 1 y, 2 z), acting on column vectors.
Matrix Elementary(int axis, double degrees) {
  const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  Matrix m{};
  m[axis][axis] = 1;
  m[i][i] = c;
  m[j][j] = c;
  m[i][j] = -s;
  m[j][i] = s;
  return m;
}

Matrix FromQuaternion(const Quaternion& q) {
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
           {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
           {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}

double Distance(const Matrix& a, const Matrix& b) {
  double d = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d = std::max(d, std::fabs(a[i][j] - b[i][j]));
  return d;
}

TEST(ChanEuler, AnglesTurnAboutFixedXThenYThenZ) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> angle(-540.0, 540.0);
  for (int i = 0; i < 1000; ++i) {
    const EulerDegrees e{angle(random), angle(random), angle(random)};
    const Matrix expected = Product(Elementary(2, e.z), Product(Elementary(1, e.y), Elementary(0, e.x)));
    ASSERT_LT(Distance(FromQuaternion(chan::QuaternionFromEuler(e)), expected), 1e-12) << e.x << " " << e.y << " " << e.z;
  }
}

TEST(ChanEuler, AnglesReadBackToTheSameRotationNearThePreviousAngles) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> angle(-720.0, 720.0);
  for (int i = 0; i < 1000; ++i) {
    const EulerDegrees e{angle(random), angle(random), angle(random)};
    const EulerDegrees previous{angle(random), angle(random), angle(random)};
    const Quaternion q = chan::QuaternionFromEuler(e);
    const EulerDegrees back = chan::EulerFromQuaternion(q, previous);
    ASSERT_LT(Distance(FromQuaternion(chan::QuaternionFromEuler(back)), FromQuaternion(q)), 1e-9);
    // Each angle within half a turn of the one before it.
    EXPECT_LE(std::fabs(back.x - previous.x), 180.0 + 1e-9);
    EXPECT_LE(std::fabs(back.y - previous.y), 180.0 + 1e-9);
    EXPECT_LE(std::fabs(back.z - previous.z), 180.0 + 1e-9);
    // Given the angles themselves as the previous ones, the same angles come back.
    const EulerDegrees same = chan::EulerFromQuaternion(q, e);
    EXPECT_NEAR(same.x, e.x, 1e-6);
    EXPECT_NEAR(same.y, e.y, 1e-6);
    EXPECT_NEAR(same.z, e.z, 1e-6);
  }
}

// A camera turning twice round at a 10 degree pitch passes ry = +-90 (gimbal lock for this
// order) four times; its angles must run on through them rather than jump by half a turn.
TEST(ChanEuler, TwoTurnsKeepTheirAnglesThroughGimbalLock) {
  EulerDegrees previous;
  for (int heading = 0; heading <= 720; ++heading) {
    const EulerDegrees e{10.0, static_cast<double>(heading), 0.0};
    const EulerDegrees back = chan::EulerFromQuaternion(chan::QuaternionFromEuler(e), previous);
    ASSERT_NEAR(back.x, 10.0, 1e-6) << "heading " << heading;
    ASSERT_NEAR(back.y, heading, 1e-6) << "heading " << heading;
    ASSERT_NEAR(back.z, 0.0, 1e-6) << "heading " << heading;
    previous = back;
  }
}

// Whole turns added to bring an angle near the previous one: near half a turn apart, at zeros of
// either sign and far apart, bit for bit what angle + 360 round((near - angle) / 360) gives.
TEST(ChanEuler, WholeTurnsAreAddedAsRoundingTheTurnsBetweenGives) {
  const double half = 180.0;
  const std::pair<double, double> cases[] = {
      {0.0, half},  {0.0, -half}, {0.0, std::nextafter(half, 0.0)}, {0.0, std::nextafter(half, 360.0)},
      {-0.0, 1.0},  {-0.0, -1.0}, {0.0, -0.0}, {-0.0, 0.0}, {-0.0, -0.0}, {10.0, 190.0}, {-170.0, 10.0},
      {359.0, -1.0}, {-721.5, 3.0}, {1e6, -1e6}, {1e-300, -1e-300},
      // Near half turns beyond the first, of either sign, and far beyond where whole turns are exact.
      {0.0, 540.0}, {0.0, std::nextafter(540.0, 0.0)}, {0.0, std::nextafter(-540.0, 0.0)}, {0.0, -900.0},
      {0.1, 179.9}, {-0.1, -180.1}, {0.0, 179.82}, {0.0, 180.0 + 360.0 * 1e7}, {0.0, 3.6e10 + 180.0}, {0.0, 1e300},
  };
  for (const auto& [angle, near] : cases) {
    chan::EulerCandidates locked;
    locked.first = {angle, angle, angle};
    locked.locked = true;
    const EulerDegrees chosen = chan::NearestCandidate(locked, {near, near, near});
    const double expected = angle + 360.0 * std::round((near - angle) / 360.0);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(chosen.x), std::bit_cast<std::uint64_t>(expected))
        << "angle " << angle << " near " << near << ": " << chosen.x << " against " << expected;
  }
}

/// One line and what Blender made of it, in its Z-up world: the host's.
struct BlenderLine {
  const char* what;
  const char* line;
  Point3 position, view, up;
  double hfovDegrees;  ///< at 16:9; 0 where not measured
};

class BlenderLineTest : public ::testing::TestWithParam<BlenderLine> {};

TEST_P(BlenderLineTest, ReadsAsBlenderReadsOrWroteIt) {
  const BlenderLine& c = GetParam();
  testsupport::ScratchFolder dir{"chan"};
  WriteText(dir / "line.chan", c.line);
  formats::ReadOptions options;
  options.defaultAspect = 16.0 / 9.0;
  options.aspectGiven = true;
  const auto file = ReadScene(dir / "line.chan", options);
  ASSERT_TRUE(file);
  double frame = 0;
  ASSERT_EQ(std::sscanf(c.line, "%lf", &frame), 1);
  const std::vector<Pose> poses = Fly(file->description, "line", {frame});
  ASSERT_EQ(poses.size(), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(poses[0].position[i], c.position[i], 1e-5) << "axis " << i;
  EXPECT_LT(AngleDegrees(poses[0].view, Normalize(c.view)), 1e-3);
  EXPECT_LT(AngleDegrees(poses[0].up, Normalize(c.up)), 1e-3);
  if (c.hfovDegrees > 0) {
    EXPECT_NEAR(poses[0].fov * 180 / M_PI, c.hfovDegrees, 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blender, BlenderLineTest,
    ::testing::Values(
        // Exported by the add-on from a camera at (1, 2, 3), rotation XYZ (80, 10, 30) degrees.
        BlenderLine{"Exported", "1\t1.000000\t3.000000\t-2.000000\t-15.725109\t29.498706\t-11.508395\t26.991466\n",
                    Point3(1.0f, 2.0f, 3.0f), {-0.518518f, 0.837792f, -0.171010f}, {0.061275f, 0.235889f, 0.969846f}, 0},
        // Imported by the add-on: location, view, up and the rendered angle at 16:9 as Blender had them.
        BlenderLine{"Imported", "5 1.5 2.5 -3.5 10 20 30 40\n", Point3(1.5f, 3.5f, 2.5f), {-0.378522f, 0.925417f, -0.018028f},
                    {-0.440970f, -0.163176f, 0.882564f}, 65.810435},
        // Turned 90 degrees about the file's up axis: looking along Blender's -X.
        BlenderLine{"QuarterTurn", "7 0 0 0 0 90 0 30\n", Point3(0.0f, 0.0f, 0.0f), Point3(-1.0f, 0.0f, 0.0f), Point3(0.0f, 0.0f, 1.0f), 50.941979}),
    [](const ::testing::TestParamInfo<BlenderLine>& info) { return std::string(info.param.what); });

// OrbitCam.chan, written by the add-on from a camera at the scene's root, is the camera Blender
// renders at every frame: position, view, up and (its sensor matching the 16:9 render) the
// horizontal field of view the 8th column gives at 16:9.
TEST(ChanFixture, OrbitCamFliesAsBlenderReadsItAtEveryFrame) {
  const std::vector<Reading> truth = BlenderReadings(FormatsData() / "readings.json", "OrbitCam");
  ASSERT_EQ(truth.size(), 120u);
  formats::ReadOptions options;
  options.defaultAspect = 16.0 / 9.0;
  options.aspectGiven = true;
  const auto file = ReadScene(FormatsData() / "OrbitCam.chan", options);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->description.framesPerSecond, 30);  // the file has no rate: the default
  EXPECT_TRUE(file->description.warnings.empty());
  const std::vector<Pose> poses = Fly(file->description, "OrbitCam", FramesOf(truth));
  ASSERT_EQ(poses.size(), truth.size());
  for (std::size_t f = 0; f < truth.size(); ++f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(poses[f].position[i], truth[f].position[i], 1e-4) << "frame " << truth[f].frame;
    EXPECT_LT(AngleDegrees(poses[f].view, truth[f].view), 1e-3) << "frame " << truth[f].frame;
    EXPECT_LT(AngleDegrees(poses[f].up, truth[f].up), 1e-3) << "frame " << truth[f].frame;
    EXPECT_NEAR(poses[f].fov, truth[f].fov, 1e-6) << "frame " << truth[f].frame;
  }
}

// FlyCam hangs under a non-uniformly scaled parent: the add-on takes its angles from the sheared
// world matrix (up to 144 degrees off) and its 8th column from the sensor height, not the render.
// Only its positions are right, and those are read right.
TEST(ChanFixture, FlyCamPositionsAreBlenderPositionsAtEveryFrame) {
  const std::vector<Reading> truth = BlenderReadings(FormatsData() / "readings.json", "FlyCam");
  ASSERT_EQ(truth.size(), 120u);
  const auto file = ReadScene(FormatsData() / "FlyCam.chan");
  ASSERT_TRUE(file);
  const std::vector<Pose> poses = Fly(file->description, "FlyCam", FramesOf(truth));
  ASSERT_EQ(poses.size(), truth.size());
  for (std::size_t f = 0; f < truth.size(); ++f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(poses[f].position[i], truth[f].position[i], 1e-4) << "frame " << truth[f].frame;
  }
}

} // namespace
} // namespace chantest
