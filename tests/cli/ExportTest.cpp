// `tolvarin export`: the example scene's cameras as scripts, and every way an export fails.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRun.h"

namespace clitest {
namespace {

// Runs the command-line tool through Tool and compares its exit status, standard output, standard
// error and written files with exact expectations. The success tests export from the example scene
// into the work folder and compare the scripts with golden files, read through this path, or count
// their lines; one test checks the camera table the same way. The failure tests are a table of
// Failure rows fed to a single parameterized body, which also compares snapshots of the folder
// taken before and after the run.
const fs::path kData = TOLVARIN_CLI_DATA;

class ExportTest : public ToolTest {};

// With no --frames, the range comes from the camera's keys. Both ends count, so keys 0 to 288 give
// 288 - 0 + 1 = 289 frames.
TEST_F(ExportTest, FlightCamGivesTheGoldenScript) {
  const RunResult r = Tool({"export", "examples/terrain.gltf", "flight.scr", "--camera", "FlightCam"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote 'flight.scr': camera 'FlightCam', 289 frames at 24 fps, 4.0 dialect; its first line is frame 0\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(Path("flight.scr")), ReadFile(kData / "flightcam.v4.scr"));
}

TEST_F(ExportTest, WithoutCameraTheFirstCameraIsExported) {
  // The dialog preselects the first camera in scene order: FlightCam, before Tower/TowerCam.
  const RunResult r = Tool({"export", "examples/terrain.gltf", "first.scr"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Matching the golden used for an explicit --camera FlightCam shows which camera was picked
  // without reading the success line.
  EXPECT_EQ(ReadFile(Path("first.scr")), ReadFile(kData / "flightcam.v4.scr"));
}

TEST_F(ExportTest, TowerCamOverFramesGivesTheGoldenClassicScript) {
  // TowerCam has no keys, so --frames has to supply the range; 0:48 includes both ends and gives
  // 49 frames.
  const RunResult r =
      Tool({"export", "examples/terrain.gltf", "still.scr", "--camera", "TowerCam", "--frames", "0:48", "--classic"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote 'still.scr': camera 'TowerCam', 49 frames at 24 fps, classic dialect\n");
  const std::string golden = ReadFile(kData / "towercam.classic.scr");
  EXPECT_EQ(ReadFile(Path("still.scr")), golden);

  // Without the focal length the blocks are the same but for that line.
  ASSERT_EQ(Tool({"export", "examples/terrain.gltf", "plain.scr", "--camera", "TowerCam", "--frames", "0:48",
                  "--classic", "--no-focal-length"})
                .status,
            0);
  // The expected script is derived from the golden, so the two variants cannot drift apart and no
  // second data file is needed.
  std::string expected;
  for (std::size_t at = 0, next; at < golden.size(); at = next) {
    // Stepping one past the newline keeps each line's ending in the copied piece. The golden has
    // to end with a newline, because npos + 1 wraps to 0.
    next = golden.find('\n', at) + 1;
    // The 12 characters compared include the trailing space, so only a line whose first word is
    // exactly FocalLength is dropped.
    if (golden.compare(at, 12, "FocalLength ") != 0) expected += golden.substr(at, next - at);
  }
  EXPECT_EQ(ReadFile(Path("plain.scr")), expected);
}

TEST_F(ExportTest, FramesReachPastTheAnimationRangeOfTheScene) {
  // The scene's range is frames 0 to 288 at 24 fps; the tool widens it as the host's user would,
  // so that the dialog's spinners reach any frames asked for.
  for (const std::string frames : {"0:288", "0:300", "-20:5", "1000:1010"}) {
    const RunResult r = Tool({"export", "examples/terrain.gltf", "all.scr", "--camera", "TowerCam", "--frames", frames});
    ASSERT_EQ(r.status, 0) << frames << "\n" << r.err;
    // stoi stops at the colon, which yields the start. The search for the colon begins at index 1,
    // past a possible minus sign: "-20:5" gives -20 and 5.
    const int start = std::stoi(frames), end = std::stoi(frames.substr(frames.find(':', 1) + 1));
    const std::string script = ReadFile(Path("all.scr"));
    // Two lines precede the data, then comes one line per frame with both ends included: -20:5
    // needs 2 + 5 + 20 + 1 = 28 newlines.
    EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 2 + end - start + 1) << frames;
  }
}

TEST_F(ExportTest, QuietPrintsNothingOnSuccessButStillTheModulesMessages) {
  RunResult r = Tool({"--quiet", "export", "examples/terrain.gltf", "flight.scr"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // Without --frames this export has no keys to take a range from, so it fails; -q must not hide
  // the message that says so.
  r = Tool({"-q", "export", "examples/terrain.gltf", "tower.scr", "--camera", "TowerCam"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("VistaPro Script: Error writing to output file!"), std::string::npos) << r.err;
}

TEST_F(ExportTest, CamerasListsPathViewKeyRangeAndRateInAlignedColumns) {
  // FlightCam's lens has its own aspect ratio; TowerCam's takes --aspect (4:3 without it).
  struct Row {
    std::vector<std::string> options;
    const char* out;
  };
  // --aspect widens only TowerCam's horizontal angle, from 55.38 to 69.97, and leaves its vertical
  // 42.97 alone. --fps renumbers the keys but keeps their times: frame 288 at 24 fps is 12
  // seconds, which is frame 576 at 48.
  for (const Row& row :
       {Row{{},
            "#  NAME       PATH            TYPE         H FOV  V FOV  ASPECT  KEYS      FPS  ANGLE FROM\n"
            "1  FlightCam  FlightCam       perspective  51.71  35.81  1.5000  0 to 288   24  stated\n"
            "2  TowerCam   Tower/TowerCam  perspective  55.38  42.97  1.3333  none       24  stated\n"},
        Row{{"--aspect", "16:9"},
            "#  NAME       PATH            TYPE         H FOV  V FOV  ASPECT  KEYS      FPS  ANGLE FROM\n"
            "1  FlightCam  FlightCam       perspective  51.71  35.81  1.5000  0 to 288   24  stated\n"
            "2  TowerCam   Tower/TowerCam  perspective  69.97  42.97  1.7778  none       24  stated\n"},
        Row{{"--fps", "48"},
            "#  NAME       PATH            TYPE         H FOV  V FOV  ASPECT  KEYS      FPS  ANGLE FROM\n"
            "1  FlightCam  FlightCam       perspective  51.71  35.81  1.5000  0 to 576   48  stated\n"
            "2  TowerCam   Tower/TowerCam  perspective  55.38  42.97  1.3333  none       48  stated\n"}}) {
    std::vector<std::string> args{"cameras", "examples/terrain.gltf"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const RunResult r = Tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole table is compared, so a change in column width or spacing fails here as well as a
    // wrong value.
    EXPECT_EQ(r.out, row.out);
  }
}

// One row of the failure table. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct Failure {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> messages;  ///< each a line of standard error
  // Passed to Tool as its second argument. It stays last so that rows which need no limit can
  // leave it out and get -1.
  long long fileSizeLimit = -1;
};

// WithParamInterface adds the row parameter to the existing ToolTest fixture, which TEST_P needs
// for GetParam.
class ExportFailureTest : public ToolTest, public ::testing::WithParamInterface<Failure> {};

// Every failure exits 1, prints its lines and leaves the folder as it was: no output, no
// temporary file, the earlier out.scr and the inputs untouched.
TEST_P(ExportFailureTest, ExitsOneAndLeavesEveryFileAsItWas) {
  // An output file that already exists lets the snapshot reveal a failed export that truncated,
  // replaced or deleted it.
  WriteFile(Path("out.scr"), "an earlier script\n");
  // A valid scene with one node and no camera, for the NoCameraInTheScene row. It is written for
  // every row, so the setup does not depend on the parameter.
  WriteFile(Path("plain.gltf"), R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"name":"Box"}]})");
  // Taken after both files are written, otherwise they would count as changes made by the tool.
  const auto before = Snapshot(work);
  const RunResult r = Tool(GetParam().args, GetParam().fileSizeLimit);
  EXPECT_EQ(r.status, 1) << r.err;
  // The added newline requires the message to run to the end of its line. Order is not checked,
  // and further lines on standard error are allowed.
  for (const std::string& line : GetParam().messages) EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Snapshot(work), before);
}

const std::string kScene = "examples/terrain.gltf";

// The two write failures expect the same message and differ in the limit, 0 or 4096. The last two
// rows pass the printed bound of 10737418 frames on either side, with 20000000 and -20000000,
// whereas ranges such as 1000:1010 leave the scene's range but stay within that bound and succeed.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExportFailureTest,
    ::testing::Values(
        Failure{"NoCameraInTheScene",
                {"export", "plain.gltf", "out.scr"},
                {"VistaPro Script: No cameras defined in scene!", "tolvarin: 'plain.gltf' has no cameras; nothing was written"}},
        Failure{"UnknownCameraListsTheCameras",
                {"export", kScene, "out.scr", "--camera", "Nope"},
                {"tolvarin: error: no camera 'Nope' in the scene; its cameras are #1 FlightCam, #2 Tower/TowerCam "
                 "(give a name, a path or #N)"}},
        Failure{"CameraNumberBeyondTheList",
                {"export", kScene, "out.scr", "--camera", "#3"},
                {"tolvarin: error: no camera '#3' in the scene; its cameras are #1 FlightCam, #2 Tower/TowerCam "
                 "(give a name, a path or #N)"}},
        Failure{"FileCannotBeCreated",
                {"export", kScene, "missing/out.scr"},
                {"VistaPro Script: Error creating output file!"}},
        Failure{"HeaderCannotBeWritten", {"export", kScene, "out.scr"}, {"VistaPro Script: Error writing to output file!"}, 0},
        Failure{"SampleCannotBeWritten",
                {"export", kScene, "out.scr"},
                {"VistaPro Script: Error writing to output file!"},
                4096},
        Failure{"KeyModeOnACameraWithoutKeys",
                {"export", kScene, "out.scr", "--camera", "TowerCam"},
                {"VistaPro Script: Error writing to output file!",
                 "tolvarin: camera 'Tower/TowerCam' has no animation keys, so there are no frames to write; give "
                 "--frames START:END"}},
        Failure{"FramesBeyondTheHostsTime",
                {"export", kScene, "out.scr", "--camera", "TowerCam", "--frames", "0:20000000"},
                {"tolvarin: frames 0:20000000 lie outside the scene's animation range, frames 0 to 288, which the "
                 "export's frame spinners cannot leave",
                 "tolvarin: at 24 fps the host's time holds frames -10737418 to 10737418"}},
        Failure{"FramesBeforeTheHostsTime",
                {"export", kScene, "out.scr", "--frames", "-20000000:10"},
                {"tolvarin: frames -20000000:10 lie outside the scene's animation range, frames 0 to 288, which the "
                 "export's frame spinners cannot leave"}}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

} // namespace
} // namespace clitest
