// `tolvarin import`: the example script as a camera in new and in existing scenes, and every way
// an import fails.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneProbe.h"
#include "ToolRun.h"

namespace clitest {
namespace {

using json = nlohmann::ordered_json;

/// The data lines of a script: lines after the header that are not comments or short lines.
int DataLines(const std::string& script) {
  int lines = -1; // the header
  for (std::size_t at = 0, next; at < script.size(); at = next) {
    next = script.find('\n', at);
    next = next == std::string::npos ? script.size() : next + 1;
    if (script[at] != '#' && next - at >= 3) ++lines;
  }
  return lines;
}

class ImportTest : public ToolTest {};

TEST_F(ImportTest, ExampleScriptGivesACameraWithOneKeyPerDataLine) {
  const int dataLines = DataLines(ReadFile(Path("examples/flight.scr")));
  ASSERT_EQ(dataLines, 200);
  for (const char* out : {"flight.glb", "flight.gltf"}) {
    SCOPED_TRACE(out);
    const RunResult r = Tool({"import", "examples/flight.scr", "-o", out, "--name", "Flight"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "wrote '" + std::string(out) + "': camera 'Flight' with 200 keys at 30 fps, frames 0 to 199\n");
    const json doc = SceneJson(Path(out));
    EXPECT_EQ(ChannelKeyCounts(doc, "Flight"), (std::vector<long long>{dataLines, dataLines}));
    // Data line n is frame n - 1: the last key is at frame 199 of 30 a second.
    const auto& times = doc["accessors"][doc["animations"][0]["samplers"][0]["input"].get<std::size_t>()];
    EXPECT_FLOAT_EQ(times["min"][0].get<float>(), 0.0f);
    EXPECT_FLOAT_EQ(times["max"][0].get<float>(), 199.0f / 30.0f);
    const auto& camera = doc["cameras"][doc["nodes"][0]["camera"].get<std::size_t>()];
    EXPECT_EQ(camera["type"], "perspective");
    EXPECT_FALSE(camera["perspective"].contains("zfar"));
  }
}

TEST_F(ImportTest, IntoTheExampleSceneAddsOnlyTheCamera) {
  const RunResult r = Tool({"import", "examples/flight.scr", "-o", "scene.gltf", "--scene", "examples/terrain.gltf",
                            "--aspect", "16:9"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The proposed name, and the base scene's frame rate.
  EXPECT_EQ(r.out, "wrote 'scene.gltf': camera 'TolvarinCam' with 200 keys at 24 fps, frames 0 to 199; its keys added to the scene's animation 'Flight', so that it plays with the rest\n");
  const json in = SceneJson(Path("examples/terrain.gltf"));
  const json out = SceneJson(Path("scene.gltf"));
  for (const char* list : {"nodes", "cameras", "meshes", "materials", "accessors", "bufferViews", "buffers", "animations"}) {
    SCOPED_TRACE(list);
    ASSERT_GE(out[list].size(), in[list].size());
    for (std::size_t i = 0; i < in[list].size(); ++i) {
      json kept = out[list][i];
      // The scene's only animation plays the camera too: its two channels follow the scene's own.
      if (std::string(list) == "animations") {
        for (const char* member : {"samplers", "channels"}) for (int k = 0; k < 2; ++k) kept[member].erase(kept[member].size() - 1);
      }
      EXPECT_EQ(kept, in[list][i]) << list << " " << i;
    }
  }
  EXPECT_EQ(out["animations"].size(), 1u);
  EXPECT_EQ(out["nodes"].size(), in["nodes"].size() + 1);
  EXPECT_EQ(out["scenes"][0]["nodes"].back(), in["nodes"].size());
  EXPECT_EQ(out["extensions"], in["extensions"]);
  const auto& camera = out["cameras"].back()["perspective"];
  EXPECT_NEAR(camera["aspectRatio"].get<double>(), 16.0 / 9.0, 1e-6);
  EXPECT_EQ(ChannelKeyCounts(out, "TolvarinCam"), (std::vector<long long>{200, 200}));
}

TEST_F(ImportTest, ScriptWithoutDataLinesWritesTheSceneWithoutANewCamera) {
  WriteFile(Path("header.scr"), "# nothing flown yet\nVista Script File\n\n");
  const RunResult r = Tool({"import", "header.scr", "-o", "same.glb", "--scene", "examples/terrain.gltf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("tolvarin: warning: 'header.scr' holds no data lines; no camera was made\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(SceneJson(Path("same.glb"))["nodes"], SceneJson(Path("examples/terrain.gltf"))["nodes"]);
}

TEST_F(ImportTest, LongNameIsCutToTheFifteenCharactersOfTheNameField) {
  const RunResult r = Tool({"import", "examples/flight.scr", "-o", "long.glb", "--name", "AVeryLongCameraName"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SceneJson(Path("long.glb"))["nodes"][0]["name"], "AVeryLongCamera");
}

struct Failure {
  const char* name;
  const char* script;  ///< written to in.scr; null: no such file
  std::vector<std::string> messages;
};

class ImportFailureTest : public ToolTest, public ::testing::WithParamInterface<Failure> {};

// Every failure exits 1, prints its lines in order (the module's, then the cause) and writes
// nothing; the script and the base scene stay as they were.
TEST_P(ImportFailureTest, ExitsOneAndWritesNothing) {
  if (GetParam().script) WriteFile(Path("in.scr"), GetParam().script);
  const auto before = Snapshot(work);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", "in.scr", "-o", "out.glb"},
        std::vector<std::string>{"import", "in.scr", "-o", "out.gltf", "--scene", "examples/terrain.gltf"}}) {
    const RunResult r = Tool(args);
    EXPECT_EQ(r.status, 1) << r.err;
    std::size_t at = 0;
    for (const std::string& line : GetParam().messages) {
      at = r.err.find(line + "\n", at);
      EXPECT_NE(at, std::string::npos) << line << "\n" << r.err;
      if (at == std::string::npos) break;
    }
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Snapshot(work), before);
  }
}

constexpr const char* kInvalid = "VistaPro Script Import: Invalid file format!";

INSTANTIATE_TEST_SUITE_P(
    Rows, ImportFailureTest,
    ::testing::Values(
        Failure{"FileCannotBeOpened",
                nullptr,
                {"VistaPro Script Import: Error opening input file!",
                 "tolvarin: cannot open 'in.scr': No such file or directory"}},
        // No meaningful line at all.
        Failure{"EmptyFile", "", {kInvalid, "tolvarin: 'in.scr' is empty"}},
        Failure{"OnlyComments",
                "# a flight\n\n#\n",
                {kInvalid, "tolvarin: 'in.scr' holds only comments and lines shorter than 3 characters; a script "
                           "begins with the header 'Vista Script File'"}},
        // The header must begin the first meaningful line, in this letter case.
        Failure{"WrongHeader",
                "# flight\nvista script file\n  1, 2, 3, 4, 5, 6\n",
                {kInvalid, "tolvarin: the first line of 'in.scr' that is not a comment is not the header 'Vista "
                           "Script File': it reads 'vista script file'"}},
        Failure{"ByteOrderMarkBeforeTheHeader",
                "\xEF\xBB\xBFVista Script File\n1,2,3,0,0,0\n",
                {kInvalid, "tolvarin: 'in.scr' has a UTF-8 byte-order mark before the header 'Vista Script File'; "
                           "save it as plain text without the mark"}},
        // A five-field line rejects the file, however many good lines came before.
        Failure{"FiveFieldLine",
                "Vista Script File\n\n1,2,3,0,0,0\n1,2,3,0,0,0\n1,2,3,0,0\n",
                {kInvalid, "tolvarin: data line 3 of 'in.scr' has 5 fields: '1,2,3,0,0'; a 4.0 data line has six "
                           "numbers: x, y, z, bank, heading, pitch"}},
        // The classic dialect is never read back: its "; Frame 0" line has three fields.
        Failure{"ClassicDialect",
                "Vista Script File\n\n; Frame 0\nCameraXYZ 1.0, 2.0, 3.0\nTargetXYZ 1.0, 162.0, 3.0\nBank 0.0\nRender\n\n",
                {kInvalid, "tolvarin: 'in.scr' is a classic-dialect script (CameraXYZ and TargetXYZ blocks); only "
                           "4.0 scripts, six numbers a line, can be imported"}},
        // 1e400 reads as an infinity, which no scene file can hold.
        Failure{"NonFiniteField",
                "Vista Script File\n\n1,2,3,0,0,0\n# a comment is not a data line\n1,2,3,0,0,0\n1,2,1e400,0,0,0\n",
                {"tolvarin: error: 'in.scr' data line 3, field 3: the value is not a finite single-precision number "
                 "(it reads as inf); nothing was written"}},
        // Finite in double, but beyond what the import's single precision holds.
        Failure{"FieldBeyondSinglePrecision",
                "Vista Script File\n\n3.5e38,2,3,0,0,0\n",
                {"tolvarin: error: 'in.scr' data line 1, field 1: the value is not a finite single-precision number "
                 "(it reads as 3.5e+38); nothing was written"}},
        // The same without an exponent: 39 digits before the point, in the heading, which the import
        // keeps as its difference from a half turn.
        Failure{"FieldOfThirtyNineDigitsBeyondSinglePrecision",
                "Vista Script File\n\n1,2,3,0,0,0\n1,2,3,0,-400000000000000000000000000000000000000.5,0\n",
                {"tolvarin: error: 'in.scr' data line 2, field 5: the value is not a finite single-precision number "
                 "(it reads as -4e+38); nothing was written"}}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

// Where the camera's keys go, and the success line that says so: into the base's only animation,
// else into one of its own (a base with none, or with several of which none is the one to join).
TEST_F(ImportTest, TheSuccessLineSaysWhichAnimationTheCameraJoined) {
  WriteFile(Path("header.scr"), "Vista Script File\n");
  ASSERT_EQ(Tool({"import", "header.scr", "-o", "still.gltf"}).status, 0);  // a scene without animations
  const std::string several = (fs::path(TOLVARIN_SOURCE_DIR) / "tests/data/formats/scene.glb").string();
  struct Case {
    std::vector<std::string> base;
    std::size_t animations;
    const char* said;
  };
  const Case cases[] = {
      {{}, 1, "frames 0 to 199\n"},
      {{"--scene", "still.gltf"}, 1, "frames 0 to 199; its keys in an animation of its own, the scene's only one\n"},
      {{"--scene", "examples/terrain.gltf"}, 1,
       "frames 0 to 199; its keys added to the scene's animation 'Flight', so that it plays with the rest\n"},
      {{"--scene", several}, 4,
       "frames 0 to 199; its keys in an animation of its own beside the scene's 3, as no one of them is the one to "
       "join: a reader that plays one animation at a time must be told to play it (Blender's importer keeps it muted "
       "in the camera's NLA track)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"import", "examples/flight.scr", "-o", "out.gltf", "--fps", "24"};
    args.insert(args.end(), c.base.begin(), c.base.end());
    SCOPED_TRACE(c.base.empty() ? "no base" : c.base[1]);
    const RunResult r = Tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "wrote 'out.gltf': camera 'TolvarinCam' with 200 keys at 24 fps, " + std::string(c.said));
    const json doc = SceneJson(Path("out.gltf"));
    EXPECT_EQ(doc["animations"].size(), c.animations);
    EXPECT_EQ(ChannelKeyCounts(doc, "TolvarinCam"), (std::vector<long long>{200, 200}));
  }
}

} // namespace
} // namespace clitest
