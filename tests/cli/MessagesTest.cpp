// Every message says what went wrong and what to do: the cause after the module's fixed text,
// hints for a camera without keys of its own and for a script given as a scene, and warnings
// wherever the input is read in a way the user may not expect. One row per case: the command,
// its exit status, the words its standard error must hold (in order), and what it leaves.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "SceneProbe.h"
#include "ToolRun.h"

namespace clitest {
namespace {

struct Row {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> words;  ///< in this order on standard error
  /// A file the command writes; every other file stays as it was.
  const char* writes = nullptr;
  long long fileSizeLimit = -1;
};

class MessagesTest : public ToolTest, public ::testing::WithParamInterface<Row> {
protected:
  void SetUp() override {
    ToolTest::SetUp();
    // A rig whose parent moves over frames 0 to 300 at 24 fps; the camera has no keys of its own.
    WriteFile(Path("rig.gltf"), FixtureGltf({{"Rig", -1, ""}, {"RigCam", 0, "perspective"}}, 0, {0.0f, 12.5f}));
    WriteFile(Path("ortho.gltf"), FixtureGltf({{"Ortho", -1, "orthographic"}}));
    WriteFile(Path("twins.gltf"),
              FixtureGltf({{"A", -1, ""}, {"Cam", 0, "perspective"}, {"B", -1, ""}, {"Cam", 2, "perspective"}}));
    WriteFile(Path("odd.scr"), "Vista Script File\n1,2,3,0,0,0\n1,abc,3,0,0,x\n1,2,3,0,0,0,7,8\n");
    WriteFile(Path("model.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    WriteFile(Path("out.scr"), "an earlier script\n");
    WriteFile(Path("empty.gltf"), R"({"asset":{"version":"2.0","generator":"a modeller"},"scenes":[{"nodes":[]}]})");
  }
};

TEST_P(MessagesTest, SaysWhatWentWrongAndWhatToDo) {
  const Row& row = GetParam();
  const auto before = Snapshot(work);
  const RunResult r = Tool(row.args, row.fileSizeLimit);
  EXPECT_EQ(r.status, row.status) << r.err;
  std::size_t at = 0;
  for (const std::string& words : row.words) {
    at = r.err.find(words, at);
    ASSERT_NE(at, std::string::npos) << "'" << words << "' in\n" << r.err;
  }
  auto after = Snapshot(work);
  if (row.writes) {
    EXPECT_EQ(after.count(row.writes), 1u) << row.writes;
    after.erase(row.writes);
    auto expected = before;
    expected.erase(row.writes);
    EXPECT_EQ(after, expected);
  } else {
    EXPECT_EQ(after, before);
  }
}

const std::string kScene = "examples/terrain.gltf";

INSTANTIATE_TEST_SUITE_P(
    Rows, MessagesTest,
    ::testing::Values(
        // The module's fixed texts, each followed by its cause.
        Row{"FolderMissing",
            {"export", kScene, "missing/out.scr"},
            1,
            {"VistaPro Script: Error creating output file!\n",
             "tolvarin: cannot create 'missing/out.scr': the folder 'missing' does not exist (No such file or directory)\n"}},
        Row{"FolderIsTheTarget",
            {"export", kScene, "examples"},
            1,
            {"VistaPro Script: Error creating output file!\n", "tolvarin: cannot write 'examples': it is a folder\n"}},
        Row{"FileSizeLimit",
            {"export", kScene, "out.scr"},
            1,
            {"VistaPro Script: Error writing to output file!\n",
             "tolvarin: cannot write 'out.scr': files may hold at most 4096 bytes here (the file size limit, ulimit -f)\n"},
            nullptr,
            4096},
        Row{"ParentsAnimated",
            {"export", "rig.gltf", "out.scr"},
            1,
            {"VistaPro Script: Error writing to output file!\n",
             "tolvarin: camera 'Rig/RigCam' has no keys of its own; its parents are animated (keys at frames 0 to 300): "
             "give --frames 0:300\n"}},
        Row{"ParentsAnimatedFramesGiven", {"export", "rig.gltf", "rig.scr", "--frames", "0:300"}, 0, {}, "rig.scr"},
        // Files that are no scene.
        Row{"ScriptGivenAsScene",
            {"export", "examples/flight.scr", "x.scr"},
            1,
            {"tolvarin: error: 'examples/flight.scr' is not a scene file tolvarin reads: .gltf, .glb",
             "it is a VistaPro script, which becomes a camera in a scene with 'tolvarin import examples/flight.scr -o "
             "OUT.glb'\n"}},
        Row{"FolderAsScene",
            {"cameras", "examples"},
            1,
            {"tolvarin: error: 'examples' is a folder, not a scene file (tolvarin reads .gltf, .glb"}},
        Row{"FolderAsScript",
            {"import", "examples", "-o", "x.glb"},
            1,
            {"VistaPro Script Import: Invalid file format!\n", "tolvarin: cannot read 'examples': it is a folder, not a file\n"}},
        Row{"BlenderLeftTheCamerasOut",
            {"export", TOLVARIN_CLI_DATA "/blender-without-cameras.glb", "x.scr"},
            1,
            {"VistaPro Script: No cameras defined in scene!\n",
             "blender-without-cameras.glb' has no cameras (it was written by Blender's glTF exporter, which leaves "
             "cameras out unless Include > Cameras is ticked in its export options); nothing was written\n"}},
        Row{"BlenderLeftTheCamerasOutOfTheList",
            {"cameras", TOLVARIN_CLI_DATA "/blender-without-cameras.glb"},
            0,
            {"has no cameras (it was written by Blender's glTF exporter, which leaves cameras out unless Include > "
             "Cameras is ticked"}},
        Row{"NoCamerasFromAnotherMaker",
            {"export", "empty.gltf", "x.scr"},
            1,
            {"tolvarin: 'empty.gltf' has no cameras; nothing was written\n"}},
        Row{"NoSceneFormat",
            {"cameras", "model.obj"},
            1,
            {"tolvarin: error: 'model.obj' is not a scene file tolvarin reads: .gltf, .glb"}},
        // Warnings where the input is read in a way the user may not expect; the command works.
        Row{"FieldsThatAreNotNumbers",
            {"import", "odd.scr", "-o", "odd.glb"},
            0,
            {"tolvarin: warning: 'odd.scr' data line 2, field 2: 'abc' is not a number; it is read as 0 (and 1 more "
             "fields that are not numbers)\n",
             "tolvarin: warning: 'odd.scr' data line 3 has 8 fields; the import reads the first six\n"},
            "odd.glb"},
        Row{"NameCutInsideACharacter",
            {"import", "examples/flight.scr", "-o", "cut.gltf", "--name", "abcdefghijklmn\xc3\xb6"},
            0,
            {"tolvarin: warning: camera name cut to 15 bytes: 'abcdefghijklmn'\n"},
            "cut.gltf"},
        Row{"NameTakenInTheBaseScene",
            {"import", "examples/flight.scr", "-o", "same.gltf", "--scene", kScene, "--name", "FlightCam"},
            0,
            {"tolvarin: warning: the base scene already has a node named 'FlightCam'; the new camera has the same "
             "name (give another with --name)\n"},
            "same.gltf"},
        Row{"OrthographicCamera",
            {"export", "ortho.gltf", "ortho.scr", "--frames", "0:2", "--classic"},
            0,
            {"tolvarin: warning: camera 'Ortho' is orthographic; the script gets a perspective view from its place, "
             "with the field of view of its width at its target distance"},
            "ortho.scr"},
        Row{"NoFocalLengthIn4Dialect",
            {"export", kScene, "flight.scr", "--no-focal-length"},
            0,
            {"tolvarin: warning: --no-focal-length changes nothing in a 4.0 script, which has no focal length; add "
             "--classic for the classic dialect\n"},
            "flight.scr"},
        Row{"ScriptNamedAsAScene",
            {"export", kScene, "flight.glb"},
            0,
            {"tolvarin: warning: 'flight.glb' will hold a VistaPro script, not a scene: export writes scripts"},
            "flight.glb"},
        Row{"CamerasOfTheSameName",
            {"export", "twins.gltf", "twin.scr", "--camera", "Cam", "--frames", "0:1"},
            0,
            {"tolvarin: warning: 2 cameras are named 'Cam' (#1 A/Cam, #2 B/Cam); exporting the first, as the dialog "
             "selects it; give a path or #N for another\n"},
            "twin.scr"},
        Row{"SecondOfTheSameNameByPath", {"export", "twins.gltf", "twin.scr", "--camera", "B/Cam", "--frames", "0:1"}, 0, {},
            "twin.scr"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The camera chosen by path or number is the one exported, not the first of its name.
TEST_F(ToolTest, CameraByNamePathOrNumberIsTheOneExported) {
  ASSERT_EQ(Tool({"export", "examples/terrain.gltf", "by-name.scr", "--camera", "TowerCam", "--frames", "0:5"}).status, 0);
  for (const char* camera : {"Tower/TowerCam", "#2"}) {
    const std::string out = std::string("by-") + (camera[0] == '#' ? "number" : "path") + ".scr";
    const RunResult r = Tool({"export", "examples/terrain.gltf", out, "--camera", camera, "--frames", "0:5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path(out)), ReadFile(Path("by-name.scr"))) << camera;
  }
  ASSERT_EQ(Tool({"export", "examples/terrain.gltf", "first.scr", "--camera", "#1"}).status, 0);
  EXPECT_EQ(ReadFile(Path("first.scr")), ReadFile(fs::path(TOLVARIN_CLI_DATA) / "flightcam.v4.scr"));
}

// A field with junk after its number is read as the number, as stored scripts rely on; the tool
// says so with the line, the field and the value read. Numbers in any decimal spelling pass.
TEST_F(ToolTest, FieldsThatAreNotWhollyNumbersAreNamedWithTheValueRead) {
  const struct {
    const char* field;
    const char* read;
  } junk[] = {{"-18O.00", "-18"}, {"12.5x", "12.5"}, {"7m", "7"}, {"1..5", "1"}, {"0x10", "0"}, {"1e", "1"},
              {"abc", "0"},     {"", "0"}};
  for (const auto& c : junk) {
    WriteFile(Path("junk.scr"), std::string("Vista Script File\n1,2,3,0,0,0\n1,2,") + c.field + ",0,0,0\n");
    const RunResult r = Tool({"import", "junk.scr", "-o", "junk.glb"});
    EXPECT_EQ(r.status, 0) << c.field << ": " << r.err;
    EXPECT_EQ(r.err, "tolvarin: warning: 'junk.scr' data line 2, field 3: '" + std::string(c.field) +
                         "' is not a number; it is read as " + c.read + "\n");
  }
  for (const char* number : {"-18.00", "  12.5", "+7", ".5", "5.", "1e3", "-2.5E-2", "   -0.00"}) {
    WriteFile(Path("fine.scr"), std::string("Vista Script File\n1,2,") + number + ",0,0,0\n");
    const RunResult r = Tool({"import", "fine.scr", "-o", "fine.glb"});
    EXPECT_EQ(r.status, 0) << number << ": " << r.err;
    EXPECT_EQ(r.err, "") << number;
  }
}

TEST_F(ToolTest, NameCutInsideACharacterIsWrittenAsValidUtf8) {
  ASSERT_EQ(Tool({"import", "examples/flight.scr", "-o", "cut.gltf", "--name", "abcdefghijklmn\xc3\xb6"}).status, 0);
  // The JSON reader refuses invalid UTF-8; the node has the name without the cut character.
  EXPECT_EQ(SceneJson(Path("cut.gltf"))["nodes"][0]["name"], "abcdefghijklmn");
  ASSERT_EQ(Tool({"import", "examples/flight.scr", "-o", "whole.gltf", "--name", "abcdefghijklm\xc3\xb6"}).status, 0);
  EXPECT_EQ(SceneJson(Path("whole.gltf"))["nodes"][0]["name"], "abcdefghijklm\xc3\xb6");
}

// An unknown --camera in a scene of 100,000 cameras names the first few and the count, for the
// export and the plot alike; so does a name that many cameras share.
TEST_F(ToolTest, ManyCamerasAreListedByTheFirstFewAndTheCount) {
  std::vector<FixtureNode> nodes;
  for (int i = 0; i < 100000; ++i) nodes.push_back({i % 2 == 0 ? "Cam" + std::to_string(i) : "Same", -1, "perspective"});
  WriteFile(Path("many.gltf"), FixtureGltf(nodes));
  const struct {
    std::vector<std::string> args;
    int status;
    std::string words;
  } rows[] = {
      {{"export", "many.gltf", "x.scr", "--camera", "Nope"},
       1,
       "tolvarin: error: no camera 'Nope' in the scene; its cameras are #1 Cam0, #2 Same, #3 Cam2, #4 Same, #5 Cam4, "
       "#6 Same, #7 Cam6, #8 Same, #9 Cam8, #10 Same and 99990 more (100000 in all) (give a name, a path or #N)\n"},
      {{"plot", "many.gltf", "-o", "x.svg", "--camera", "Nope", "--frames", "0:1"},
       1,
       "its cameras: 'Cam0', 'Same', 'Cam2', 'Same', 'Cam4', 'Same', 'Cam6', 'Same', 'Cam8', 'Same' and 99990 more "
       "(100000 in all)\n"},
      {{"export", "many.gltf", "x.scr", "--camera", "Same", "--frames", "0:1"},
       0,
       "tolvarin: warning: 50000 cameras are named 'Same' (#2 Same, #4 Same, #6 Same, #8 Same, #10 Same, #12 Same, "
       "#14 Same, #16 Same, #18 Same, #20 Same and 49990 more (50000 in all)); exporting the first"},
  };
  for (const auto& row : rows) {
    const RunResult r = Tool(row.args);
    EXPECT_EQ(r.status, row.status) << row.args[0];
    EXPECT_NE(r.err.find(row.words), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_LT(r.err.size(), 1000u) << row.args[0];
  }
}

} // namespace
} // namespace clitest
