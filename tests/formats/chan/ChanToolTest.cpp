// The tool end to end on .chan files: a camera read from a .chan exports as the same camera read
// from Blender's glTF of the scene, a script imported into a .chan reads back as the same flight
// and is the file Blender was shown to fly, and the refusals that write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ChanTestSupport.h"
#include "ToolRun.h"
#include "scene/CameraFov.h"

namespace chantest {
namespace {

using clitest::RunResult;

/// The numbers of each data line of a 4.0-dialect script.
std::vector<std::vector<double>> ScriptRows(const fs::path& file) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(ReadText(file));
  std::string line;
  std::getline(in, line);  // "Vista Script File"
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \r") == std::string::npos) continue;
    std::vector<double> row;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) row.push_back(std::stod(field));
    rows.push_back(row);
  }
  return rows;
}

/// The largest difference between two scripts' numbers in the given columns; a test failure when
/// their shapes differ.
double WorstDifference(const fs::path& a, const fs::path& b, int firstColumn, int lastColumn) {
  const auto x = ScriptRows(a), y = ScriptRows(b);
  EXPECT_EQ(x.size(), y.size());
  double worst = 0;
  for (std::size_t r = 0; r < std::min(x.size(), y.size()); ++r) {
    EXPECT_EQ(x[r].size(), 6u);
    EXPECT_EQ(y[r].size(), 6u);
    for (int c = firstColumn; c <= lastColumn && static_cast<std::size_t>(c) < std::min(x[r].size(), y[r].size()); ++c) {
      worst = std::max(worst, std::fabs(x[r][static_cast<std::size_t>(c)] - y[r][static_cast<std::size_t>(c)]));
    }
  }
  return worst;
}

/// Two computations of one value printed with two decimals differ by one in the last place at most.
constexpr double kTwoDecimals = 0.01 + 1e-9;

class ChanToolTest : public clitest::ToolTest {};

TEST_F(ChanToolTest, OrbitCamExportsFromItsChanAsFromTheGlbAtEveryFrame) {
  const RunResult chan = Tool({"export", (FormatsData() / "OrbitCam.chan").string(), "chan.scr"});
  ASSERT_EQ(chan.status, 0) << chan.err;
  EXPECT_NE(chan.out.find("120 frames"), std::string::npos) << chan.out;
  const RunResult glb = Tool({"export", (FormatsData() / "scene.glb").string(), "glb.scr", "--camera", "OrbitCam"});
  ASSERT_EQ(glb.status, 0) << glb.err;
  ASSERT_EQ(ScriptRows(Path("chan.scr")).size(), 120u);
  const double worst = WorstDifference(Path("chan.scr"), Path("glb.scr"), 0, 5);
  EXPECT_LE(worst, kTwoDecimals);
  RecordProperty("worst_difference", std::to_string(worst));
}

// FlyCam.chan's angles come from a sheared matrix (the add-on's fault, see the fixtures' notes):
// only its positions are the camera's.
TEST_F(ChanToolTest, FlyCamPositionsExportFromItsChanAsFromTheGlb) {
  ASSERT_EQ(Tool({"export", (FormatsData() / "FlyCam.chan").string(), "chan.scr"}).status, 0);
  ASSERT_EQ(Tool({"export", (FormatsData() / "scene.glb").string(), "glb.scr", "--camera", "FlyCam"}).status, 0);
  EXPECT_LE(WorstDifference(Path("chan.scr"), Path("glb.scr"), 0, 2), kTwoDecimals);
}

TEST_F(ChanToolTest, ImportedScriptReadsBackAsTheSameFlight) {
  for (const char* fps : {"30", "24"}) {
    const RunResult r = Tool({"import", "examples/flight.scr", "-o", "flight.chan", "--fps", fps});
    ASSERT_EQ(r.status, 0) << r.err;
    // One line per data line of the script, at frames 0 to 199 whatever the rate.
    std::istringstream lines(ReadText(Path("flight.chan")));
    std::vector<std::string> frames;
    for (std::string line; std::getline(lines, line);) frames.push_back(line.substr(0, line.find('\t')));
    ASSERT_EQ(frames.size(), 200u);
    EXPECT_EQ(frames.front(), "0");
    EXPECT_EQ(frames.back(), "199");
    const RunResult back = Tool({"export", "flight.chan", "back.scr", "--fps", fps});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_LE(WorstDifference(Path("back.scr"), Path("examples/flight.scr"), 0, 5), kTwoDecimals) << fps << " fps";
  }
}

// tests/data/formats/chan/flight.chan is what the import writes today; Blender read it
// (read_in_blender.py) into flight.blender.json. If the writer changes, remake both.
TEST_F(ChanToolTest, WrittenFileIsTheOneBlenderRead) {
  ASSERT_EQ(Tool({"import", "examples/flight.scr", "-o", "flight.chan"}).status, 0);
  EXPECT_EQ(ReadText(Path("flight.chan")), ReadText(ChanData() / "flight.chan"));
}

TEST_F(ChanToolTest, BlenderFliesTheCameraTheScriptImportsAs) {
  const std::vector<Reading> blender = BlenderReadings(ChanData() / "flight.blender.json");
  ASSERT_EQ(blender.size(), 200u);
  // The camera as the import makes it, written to a scene format that keeps it whole.
  ASSERT_EQ(Tool({"import", "examples/flight.scr", "-o", "flight.glb", "--name", "Flight"}).status, 0);
  const auto imported = ReadScene(Path("flight.glb"));
  ASSERT_TRUE(imported);
  const std::vector<Pose> ours = Fly(imported->description, "Flight", FramesOf(blender));
  // And as the committed .chan reads back here, at the render's 16:9.
  formats::ReadOptions wide;
  wide.defaultAspect = 16.0 / 9.0;
  const auto chan = ReadScene(ChanData() / "flight.chan", wide);
  ASSERT_TRUE(chan);
  const std::vector<Pose> read = Fly(chan->description, "flight", FramesOf(blender));
  ASSERT_EQ(ours.size(), blender.size());
  ASSERT_EQ(read.size(), blender.size());
  double worstPosition = 0, worstAngle = 0;
  for (std::size_t f = 0; f < blender.size(); ++f) {
    for (const Pose* pose : {&ours[f], &read[f]}) {
      for (int i = 0; i < 3; ++i) {
        worstPosition = std::max(worstPosition, std::fabs(double(pose->position[i]) - blender[f].position[i]));
        EXPECT_NEAR(pose->position[i], blender[f].position[i], 1e-3) << "frame " << blender[f].frame;
      }
      worstAngle = std::max({worstAngle, AngleDegrees(pose->view, blender[f].view), AngleDegrees(pose->up, blender[f].up)});
      EXPECT_LT(AngleDegrees(pose->view, blender[f].view), 1e-3) << "frame " << blender[f].frame;
      EXPECT_LT(AngleDegrees(pose->up, blender[f].up), 1e-3) << "frame " << blender[f].frame;
    }
    // The camera's vertical angle (at the import's 4:3) is the one Blender renders, and read at
    // 16:9 the horizontal one is Blender's too.
    EXPECT_NEAR(scene::VerticalFov(ours[f].fov, 4.0 / 3.0), blender[f].vfov, 1e-6) << "frame " << blender[f].frame;
    EXPECT_NEAR(read[f].fov, blender[f].fov, 1e-6) << "frame " << blender[f].frame;
  }
  RecordProperty("worst_position", std::to_string(worstPosition));
  RecordProperty("worst_degrees", std::to_string(worstAngle));
}

struct Refused {
  const char* what;
  std::vector<std::string> args;
  const char* message;
};

class ChanRefusalTest : public ChanToolTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(ChanRefusalTest, FailsWithItsReasonAndWritesNothing) {
  WriteText(Path("empty.scr"), "Vista Script File\n\n");
  WriteText(Path("bad.chan"), "1 0 0 0 0 0 0 40\n2 abc 0 0 0 0 0 40\n");
  const auto before = clitest::Snapshot(work);
  const RunResult r = Tool(GetParam().args);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(clitest::Snapshot(work), before);
}

INSTANTIATE_TEST_SUITE_P(
    Chan, ChanRefusalTest,
    ::testing::Values(
        Refused{"IntoABaseScene", {"import", "examples/flight.scr", "-o", "out.chan", "--scene", "examples/terrain.gltf"},
                "out.chan: a .chan file holds one camera and no scene: 'examples/terrain.gltf' cannot be written into it"},
        Refused{"ScriptWithoutData", {"import", "empty.scr", "-o", "out.chan"}, "out.chan: no camera to write"},
        Refused{"MalformedLine", {"export", "bad.chan", "out.scr"}, "bad.chan: line 2, field 2 (tx): 'abc' is not a number"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.what); });

TEST_F(ChanToolTest, CamerasListsTheFilesCameraAndWarnsOfAMissingFieldOfView) {
  WriteText(Path("still.chan"), "10 0 0 0 0 0 0\n20 0 0 0 0 0 0\n");
  const RunResult r = Tool({"cameras", "still.chan"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("still"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("45.00"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("10 to 20"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("still.chan: the file gives no field of view"), std::string::npos) << r.err;
}

} // namespace
} // namespace chantest
