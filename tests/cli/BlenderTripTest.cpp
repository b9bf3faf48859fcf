// A flight made in Blender, through a script and back into a scene, lands where it started: on
// the frames Blender numbers (1 to 120, with --start-frame 1), at the places Blender gives, and
// played by Blender's own importer without unmuting anything (tests/data/roundtrip, made with
// Blender 3.4; the tests need only the committed readings).
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "SceneProbe.h"
#include "ToolRun.h"

namespace clitest {
namespace {

using json = nlohmann::json;

const fs::path kFormats = fs::path(TOLVARIN_SOURCE_DIR) / "tests/data/formats";
const fs::path kRoundTrip = fs::path(TOLVARIN_SOURCE_DIR) / "tests/data/roundtrip";

// The script keeps two decimals of each coordinate and angle (see RoundTripTest).
constexpr double kPositionTolerance = 0.01;
constexpr double kAngleToleranceDegrees = 0.75;
constexpr int kFirstFrame = 1, kLastFrame = 120, kFps = 24;

Point3 PointOf(const json& v) { return Point3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()); }

/// Blender's own reading of OrbitCam in the scene it exported: frame -> (position, view).
std::map<int, CameraPose> BlenderOrbitCam() {
  const json readings = json::parse(ReadFile(kFormats / "readings.json"));
  std::map<int, CameraPose> poses;
  for (const json& f : readings["cameras"]["OrbitCam"]["frames"]) {
    poses[f["frame"].get<int>()] = {PointOf(f["position"]), PointOf(f["view"]), PointOf(f["up"])};
  }
  return poses;
}

void ExpectSamePose(const CameraPose& got, const CameraPose& want, int frame) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.position[i], want.position[i], kPositionTolerance) << "frame " << frame;
  EXPECT_LE(AngleDegrees(got.view, want.view), kAngleToleranceDegrees) << "frame " << frame;
  EXPECT_LE(AngleDegrees(got.up, want.up), kAngleToleranceDegrees) << "frame " << frame;
}

class BlenderTripTest : public ToolTest {
protected:
  /// OrbitCam of the Blender-made scene as a 4.0 script; the export says where its lines start.
  void ExportOrbitCam() {
    const RunResult r = Tool({"export", (kFormats / "scene.glb").string(), "orbit.scr", "--camera", "OrbitCam"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "wrote 'orbit.scr': camera 'OrbitCam', 120 frames at 24 fps, 4.0 dialect; its first line is "
                     "frame 1 ('tolvarin import --start-frame 1' puts it back there)\n");
  }
};

TEST_F(BlenderTripTest, StartFramePutsTheKeysBackOnBlendersFrames) {
  ExportOrbitCam();
  const RunResult r = Tool({"import", "orbit.scr", "-o", "back.gltf", "--name", "Orbit", "--fps", "24", "--start-frame", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote 'back.gltf': camera 'Orbit' with 120 keys at 24 fps, frames 1 to 120\n");
  const std::vector<float> times = ChannelKeyTimes(SceneJson(Path("back.gltf")), "Orbit");
  ASSERT_EQ(times.size(), 120u);
  for (std::size_t k = 0; k < times.size(); ++k) {
    EXPECT_FLOAT_EQ(times[k] * kFps, static_cast<float>(kFirstFrame + static_cast<int>(k))) << "key " << k;
  }
  const std::map<int, CameraPose> blender = BlenderOrbitCam();
  const std::vector<CameraPose> poses = CameraPoses(Path("back.gltf"), "Orbit", kLastFrame + 1);
  ASSERT_EQ(poses.size(), static_cast<std::size_t>(kLastFrame + 1));
  for (int frame = kFirstFrame; frame <= kLastFrame; ++frame) {
    ExpectSamePose(poses[static_cast<std::size_t>(frame)], blender.at(frame), frame);
  }

  // Without it the lines keep the module's numbering from 0.
  ASSERT_EQ(Tool({"import", "orbit.scr", "-o", "zero.gltf", "--name", "Orbit", "--fps", "24"}).status, 0);
  EXPECT_FLOAT_EQ(ChannelKeyTimes(SceneJson(Path("zero.gltf")), "Orbit").front(), 0.0f);
}

TEST_F(BlenderTripTest, StartFrameOutsideTheHostsTimeIsRefused) {
  struct Case {
    const char* given;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"-1", 2, "tolvarin: usage: --start-frame: '-1' is not a frame number from 0 up (a scene's times start at 0)\n"},
      {"1.5", 2, "tolvarin: usage: --start-frame: '1.5' is not a frame number from 0 up (a scene's times start at 0)\n"},
      // At 30 fps the host's 32-bit time holds frames up to 13421772; the last of 200 lines lands past it.
      {"13421700", 1, "tolvarin: error: a key moved to frame 13421899 lies beyond the host's time at 30 fps (frames "
                      "-13421772 to 13421772)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const RunResult r = Tool({"import", "examples/flight.scr", "-o", "out.glb", "--start-frame", c.given});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.message);
    EXPECT_FALSE(fs::exists(Path("out.glb")));
  }
}

// The scene Blender read (make_readings.sh) comes from these two commands: the camera's keys join
// the base's only animation, and Blender played them at its frames 1 to 120 as it played the
// original camera.
TEST_F(BlenderTripTest, BlenderPlaysTheCameraAddedToTheBasesOnlyAnimation) {
  ExportOrbitCam();
  const RunResult r = Tool({"import", "orbit.scr", "-o", "joined.glb", "--scene", "examples/terrain.gltf", "--name",
                            "Orbit", "--start-frame", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote 'joined.glb': camera 'Orbit' with 120 keys at 24 fps, frames 1 to 120; its keys added to "
                   "the scene's animation 'Flight', so that it plays with the rest\n");
  const auto doc = SceneJson(Path("joined.glb"));
  ASSERT_EQ(doc["animations"].size(), 1u);
  EXPECT_EQ(ChannelKeyCounts(doc, "Orbit"), (std::vector<long long>{120, 120}));

  const json read = json::parse(ReadFile(kRoundTrip / "blender-joined.json"));
  // Blender made the one animation the camera's active action; a muted track alone stands still.
  EXPECT_FALSE(read["animation"]["active_action"].is_null());
  const std::map<int, CameraPose> original = BlenderOrbitCam();
  const std::vector<CameraPose> ours = CameraPoses(Path("joined.glb"), "Orbit", kLastFrame + 1);
  ASSERT_EQ(ours.size(), static_cast<std::size_t>(kLastFrame + 1));
  ASSERT_GE(read["frames"].size(), 5u);
  for (const json& f : read["frames"]) {
    const int frame = f["frame"].get<int>();
    const CameraPose played{PointOf(f["position"]), PointOf(f["view"]), PointOf(f["up"])};
    ExpectSamePose(played, original.at(frame), frame);
    // What the tool writes today is what Blender read: the same camera at the same frames.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ours[static_cast<std::size_t>(frame)].position[i], played.position[i], 1e-4);
    EXPECT_LE(AngleDegrees(ours[static_cast<std::size_t>(frame)].view, played.view), 0.01) << "frame " << frame;
  }
}

} // namespace
} // namespace clitest
