// Film and video rates through the whole tool: a scene at 30000/1001 (and 24000/1001, 60000/1001)
// becomes a script with one line per frame and a scene again, every key on its frame's time.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "SceneProbe.h"
#include "ToolRun.h"

namespace clitest {
namespace {

struct Rate {
  const char* name;
  const char* given;     ///< as --fps takes it
  const char* shown;     ///< as the tool prints it
  int frames, seconds;   ///< the exact rate
};

class FrameRateToolTest : public ToolTest, public ::testing::WithParamInterface<Rate> {
protected:
  /// Every key of the node's first channel at k * seconds / frames, within 1e-6 s.
  void ExpectKeysOnFrames(const std::string& file, const std::string& node, std::size_t keys) {
    const std::vector<float> times = ChannelKeyTimes(SceneJson(Path(file)), node);
    ASSERT_EQ(times.size(), keys) << file;
    double worst = 0.0;
    for (std::size_t k = 0; k < times.size(); ++k) {
      const double want = static_cast<double>(k) * GetParam().seconds / GetParam().frames;
      worst = std::max(worst, std::fabs(times[k] - want));
      EXPECT_NEAR(times[k], want, 1e-6) << file << " key " << k;
    }
    RecordProperty("worst_key_time_error_" + file, std::to_string(worst));
  }
};

TEST_P(FrameRateToolTest, SceneToScriptToSceneKeepsEveryKeyOnItsFrame) {
  const Rate& rate = GetParam();
  // A scene at the rate: data line k + 1 becomes the key at frame k.
  RunResult r = Tool({"import", "examples/flight.scr", "-o", "scene.gltf", "--fps", rate.given, "--name", "Flight"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote 'scene.gltf': camera 'Flight' with 200 keys at " + std::string(rate.shown) + " fps, frames 0 to 199\n");
  ExpectKeysOnFrames("scene.gltf", "Flight", 200);

  // Its rate is found from the key times: one line per frame, 200 frames.
  r = Tool({"export", "scene.gltf", "flight.scr"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote 'flight.scr': camera 'Flight', 200 frames at " + std::string(rate.shown) + " fps, 4.0 dialect; its first line is frame 0\n");
  r = Tool({"cameras", "scene.gltf", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto cameras = nlohmann::json::parse(r.out);
  EXPECT_NEAR(cameras[0]["fps"].get<double>(), static_cast<double>(rate.frames) / rate.seconds, 1e-12);
  EXPECT_EQ(cameras[0]["keys"], (nlohmann::json{{"first", 0}, {"last", 199}}));

  // And back: at the rate given, and at the rate of a base scene.
  r = Tool({"import", "flight.scr", "-o", "again.gltf", "--fps", rate.given, "--name", "Again"});
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectKeysOnFrames("again.gltf", "Again", 200);
  r = Tool({"import", "flight.scr", "-o", "beside.gltf", "--scene", "scene.gltf", "--name", "Beside"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(std::string("at ") + rate.shown + " fps"), std::string::npos) << r.out;
  ExpectKeysOnFrames("beside.gltf", "Beside", 200);

  // The flight is the same at every frame.
  const auto before = CameraPoses(Path("scene.gltf"), "Flight", 200);
  const auto after = CameraPoses(Path("again.gltf"), "Again", 200);
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t f = 0; f < before.size(); ++f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[f].position[i], before[f].position[i], 0.01) << "frame " << f;
    EXPECT_LE(AngleDegrees(after[f].view, before[f].view), 0.75) << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameRateToolTest,
                         ::testing::Values(Rate{"Ntsc", "29.97", "29.97", 30000, 1001},
                                           Rate{"NtscFraction", "30000/1001", "29.97", 30000, 1001},
                                           Rate{"Film", "23.976", "23.976", 24000, 1001},
                                           Rate{"NtscDouble", "59.94", "59.94", 60000, 1001}),
                         [](const ::testing::TestParamInfo<Rate>& info) { return std::string(info.param.name); });

TEST_F(ToolTest, CamerasAsJsonHoldWhatTheTableShows) {
  const RunResult r = Tool({"cameras", "examples/terrain.gltf", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto cameras = nlohmann::json::parse(r.out);
  ASSERT_TRUE(cameras.is_array());
  ASSERT_EQ(cameras.size(), 2u);
  const auto& flight = cameras[0];
  EXPECT_EQ(flight["index"], 1);
  EXPECT_EQ(flight["name"], "FlightCam");
  EXPECT_EQ(flight["path"], "FlightCam");
  EXPECT_EQ(flight["type"], "perspective");
  EXPECT_NEAR(flight["horizontalFov"].get<double>(), 51.71, 0.005);
  EXPECT_NEAR(flight["verticalFov"].get<double>(), 35.81, 0.005);
  EXPECT_NEAR(flight["aspect"].get<double>(), 1.5, 1e-6);
  EXPECT_EQ(flight["keys"], (nlohmann::json{{"first", 0}, {"last", 288}}));
  EXPECT_EQ(flight["fps"], 24.0);
  const auto& tower = cameras[1];
  EXPECT_EQ(tower["index"], 2);
  EXPECT_EQ(tower["path"], "Tower/TowerCam");
  EXPECT_TRUE(tower["keys"].is_null());
  EXPECT_NEAR(tower["aspect"].get<double>(), 4.0 / 3.0, 1e-6);
  // One object a line.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
  // A scene without cameras is an empty array.
  WriteFile(Path("plain.gltf"), R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"name":"Box"}]})");
  const RunResult none = Tool({"cameras", "plain.gltf", "--json"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(nlohmann::json::parse(none.out), nlohmann::json::array());
}

} // namespace
} // namespace clitest
