// Scene -> script -> scene: the example flight exported and imported again keeps the camera's
// place and orientation at every frame, within what two decimals of a script can hold.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "SceneProbe.h"
#include "ToolRun.h"

namespace clitest {
namespace {

// Two decimals round a coordinate by at most 0.005; three angles of two decimals each turn the
// view and up directions by about 0.58 degrees at worst.
constexpr double kPositionTolerance = 0.01;
constexpr double kAngleToleranceDegrees = 0.75;
constexpr int kFrames = 289;  // FlightCam's keys span frames 0 to 288 at 24 fps

struct Case {
  const char* output;
  std::vector<std::string> extra;
};

class RoundTripTest : public ToolTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RoundTripTest, CameraKeepsPositionViewAndUpAtEveryFrame) {
  ASSERT_EQ(Tool({"export", "examples/terrain.gltf", "flight.scr", "--camera", "FlightCam"}).status, 0);
  std::vector<std::string> args{"import", "flight.scr", "-o", GetParam().output, "--name", "Again"};
  args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
  const RunResult r = Tool(args);
  ASSERT_EQ(r.status, 0) << r.err;

  EXPECT_EQ(ChannelKeyCounts(SceneJson(Path(GetParam().output)), "Again"), (std::vector<long long>{kFrames, kFrames}));
  const std::vector<CameraPose> original = CameraPoses(Path("examples/terrain.gltf"), "FlightCam", kFrames);
  const std::vector<CameraPose> again = CameraPoses(Path(GetParam().output), "Again", kFrames);
  ASSERT_EQ(original.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(again.size(), static_cast<std::size_t>(kFrames));
  double worstPosition = 0.0, worstView = 0.0, worstUp = 0.0;
  for (int f = 0; f < kFrames; ++f) {
    const CameraPose& a = original[static_cast<std::size_t>(f)];
    const CameraPose& b = again[static_cast<std::size_t>(f)];
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(b.position[i], a.position[i], kPositionTolerance) << "frame " << f << " axis " << i;
      worstPosition = std::max(worstPosition, std::abs(double(b.position[i]) - a.position[i]));
    }
    EXPECT_LE(AngleDegrees(a.view, b.view), kAngleToleranceDegrees) << "frame " << f;
    EXPECT_LE(AngleDegrees(a.up, b.up), kAngleToleranceDegrees) << "frame " << f;
    worstView = std::max(worstView, AngleDegrees(a.view, b.view));
    worstUp = std::max(worstUp, AngleDegrees(a.up, b.up));
  }
  RecordProperty("worst_position", std::to_string(worstPosition));
  RecordProperty("worst_view_degrees", std::to_string(worstView));
  RecordProperty("worst_up_degrees", std::to_string(worstUp));
}

INSTANTIATE_TEST_SUITE_P(Outputs, RoundTripTest,
                         ::testing::Values(Case{"again.glb", {"--fps", "24"}},
                                           // At the base scene's own 24 fps, among its objects.
                                           Case{"again.gltf", {"--scene", "examples/terrain.gltf"}}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.output).substr(6);
                         });

} // namespace
} // namespace clitest
