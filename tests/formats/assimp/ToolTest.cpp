// The `tolvarin` binary on FBX and Collada files: the scripts it exports agree with those of the
// same scene saved as glTF, frames as the file numbers them; the files it refuses are refused
// with their reason, exit 1 and nothing written, a memory bomb included.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/TestFiles.h"
#include "ToolRun.h"
#include "formats/assimp/BoundedChild.h"

namespace clitest {
namespace {

const fs::path kFormats = TOLVARIN_FORMATS_DATA;

/// The numbers of each line of a script that holds any.
std::vector<std::vector<double>> Numbers(const std::string& script) {
  static const std::regex number(R"(-?\d+\.\d+)");
  std::vector<std::vector<double>> lines;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    std::vector<double> values;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator(); ++it) {
      values.push_back(std::stod(it->str()));
    }
    if (!values.empty()) lines.push_back(std::move(values));
  }
  return lines;
}

/// The largest difference between two scripts' numbers, line by line (angles of a turn apart
/// count as the same).
double LargestDifference(const std::string& a, const std::string& b) {
  const auto x = Numbers(a), y = Numbers(b);
  EXPECT_EQ(x.size(), y.size());
  double worst = 0;
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
    EXPECT_EQ(x[i].size(), y[i].size()) << "line " << i;
    for (std::size_t j = 0; j < std::min(x[i].size(), y[i].size()); ++j) {
      double d = std::fabs(x[i][j] - y[i][j]);
      d = std::min(d, std::fabs(d - 2 * M_PI));
      worst = std::max(worst, d);
    }
  }
  return worst;
}

class FormatToolTest : public ToolTest {
protected:
  void SetUp() override {
    ToolTest::SetUp();
    for (const char* name : {"scene.fbx", "scene.dae", "scene.glb"}) fs::copy_file(kFormats / name, Path(name));
  }

  std::string Export(const std::string& scene, const std::string& camera, std::vector<std::string> more) {
    const std::string out = scene + "." + camera + (more.empty() ? "" : "." + more.front()) + ".scr";
    std::vector<std::string> args{"--quiet", "export", scene, out, "--camera", camera};
    args.insert(args.end(), more.begin(), more.end());
    const RunResult r = Tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(Path(out));
  }
};

struct AgreementCase {
  const char* scene;
  const char* camera;
  /// False for TowerCam, fitted vertically: the file's horizontal angle, and so the classic
  /// dialect's focal length, is that of a horizontal fit (the reader warns of it). False for
  /// FlyCam, whose zoom the FBX and Collada files hold and Blender's glTF export leaves out (Zoom
  /// below checks it against Blender).
  bool focalLengthAgrees = true;
};

class Agreement : public FormatToolTest, public ::testing::WithParamInterface<AgreementCase> {};

// The 4.0 dialect's two decimals: equal but for a signed zero. The classic dialect's six
// decimals show the files' own precision (FBX single-precision keys in centimetres, Collada's seven
// digits): within a millimetre and a thousandth of a degree.
TEST_P(Agreement, ExportsTheSameFlightAsTheSceneSavedAsGltf) {
  const std::string camera = GetParam().camera;
  const std::vector<std::string> frames{"--frames", "1:120"};
  const double v4 = LargestDifference(Export(GetParam().scene, camera, frames), Export("scene.glb", camera, frames));
  EXPECT_LE(v4, 0.005 + 1e-9);
  std::vector<std::string> classic{"--classic", "--frames", "1:120"};
  if (!GetParam().focalLengthAgrees) classic.push_back("--no-focal-length");
  const double six = LargestDifference(Export(GetParam().scene, camera, classic), Export("scene.glb", camera, classic));
  EXPECT_LT(six, 1e-3);
  std::printf("[figures] %s %s vs glTF export: 4.0 dialect %.3g, classic %.3g\n", GetParam().scene, GetParam().camera,
              v4, six);
}

INSTANTIATE_TEST_SUITE_P(Files, Agreement,
                         ::testing::Values(AgreementCase{"scene.fbx", "FlyCam", false}, AgreementCase{"scene.fbx", "OrbitCam"},
                                           AgreementCase{"scene.fbx", "TowerCam", false}, AgreementCase{"scene.dae", "FlyCam", false},
                                           AgreementCase{"scene.dae", "OrbitCam"}, AgreementCase{"scene.dae", "TowerCam", false}),
                         [](const ::testing::TestParamInfo<AgreementCase>& i) {
                           return testsupport::TestName(std::string(i.param.scene) + "_" + i.param.camera);
                         });

// Blender's FBX export at its default options, with no option but the camera and frames: the one
// warning line says which takes play, and the script has Blender's 120 frames.
TEST_F(FormatToolTest, BlendersDefaultExportNeedsNoOption) {
  fs::copy_file(kFormats / "takes-default.fbx", Path("takes.fbx"));
  const RunResult r = Tool({"export", "takes.fbx", "out.scr", "--camera", "FlyCam", "--frames", "1:120"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("tolvarin: warning: takes.fbx: the file holds a take for every action on every object", 0), 0u)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(Numbers(ReadFile(Path("out.scr"))).size(), 120u);

  const RunResult own = Tool({"export", "takes.fbx", "own.scr", "--camera", "FlyCam", "--frames", "1:120", "--animation",
                              "FlyCam|FlyCamAction"});
  ASSERT_EQ(own.status, 0) << own.err;
  EXPECT_NE(own.err.find("camera 'FlyCam': its ancestor 'Rig' stands still in the animations played, but animation "
                         "'Rig|RigAction' moves it"),
            std::string::npos)
      << own.err;

  // --animation once per object combines the takes: Rig moves again, as in the default choice.
  const RunResult both = Tool({"export", "takes.fbx", "both.scr", "--camera", "FlyCam", "--frames", "1:120",
                               "--animation", "FlyCam|FlyCamAction", "--animation", "Rig|RigAction"});
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.err.find("its ancestor"), std::string::npos) << both.err;
  EXPECT_EQ(ReadFile(Path("both.scr")), ReadFile(Path("out.scr")));
}

// The ground of an FBX or Collada scene is the plot's terrain, drawn under the flight or under a
// script's flight with --scene: the 200 m ground of 288 triangles, as the glTF file has it.
TEST_F(FormatToolTest, PlotDrawsTheGroundOfFbxAndColladaScenes) {
  for (const char* scene : {"scene.fbx", "scene.dae"}) {
    const RunResult r = Tool({"plot", scene, "-o", std::string(scene) + ".png", "--camera", "OrbitCam"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("over 1 mesh of 288 triangles"), std::string::npos) << scene << ": " << r.out;
  }
  Export("scene.glb", "OrbitCam", {"--frames", "1:120"});
  const RunResult r = Tool({"plot", "scene.glb.OrbitCam.--frames.scr", "-o", "s.png", "--scene", "scene.fbx"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("over 1 mesh of 288 triangles"), std::string::npos) << r.out;
}

struct ZoomCase {
  const char* scene;     ///< in tests/data/formats
  const char* camera;
  const char* readings;  ///< Blender's per-frame readings of the camera
  const char* frames;    ///< where they are in it (a JSON pointer)
  const char* range;     ///< --frames, Blender's own
};

class Zoom : public FormatToolTest, public ::testing::WithParamInterface<ZoomCase> {};

// A zoom in FBX or Collada reaches the classic dialect frame by frame: FocalLength is 16 / tan(hfov / 2)
// of Blender's own rendered angle at every frame, within 0.5 %; the 4.0 dialect's positions are
// Blender's within its two decimals.
TEST_P(Zoom, IsFollowedByTheClassicFocalLengthAtEveryFrame) {
  const ZoomCase& c = GetParam();
  std::ifstream in(kFormats / c.readings);
  const nlohmann::json frames = nlohmann::json::parse(in)[nlohmann::json::json_pointer(c.frames)];
  const std::string scene = (kFormats / c.scene).string();
  const RunResult classic = Tool({"--quiet", "export", scene, "zoom.scr", "--camera", c.camera, "--classic", "--frames", c.range});
  ASSERT_EQ(classic.status, 0) << classic.err;
  std::istringstream script(ReadFile(Path("zoom.scr")));
  std::vector<double> focal;
  for (std::string line; std::getline(script, line);) {
    if (line.starts_with("FocalLength ")) focal.push_back(std::stod(line.substr(12)));
  }
  ASSERT_EQ(focal.size(), frames.size());
  for (std::size_t k = 0; k < focal.size(); ++k) {
    const double expected = 16.0 / std::tan(frames[k]["hfov"].get<double>() / 2.0);
    EXPECT_NEAR(focal[k], expected, 0.005 * expected) << "frame " << frames[k]["frame"];
  }
  EXPECT_EQ(classic.err.find("field of view"), std::string::npos) << classic.err;

  const RunResult v4 = Tool({"--quiet", "export", scene, "zoom4.scr", "--camera", c.camera, "--frames", c.range});
  ASSERT_EQ(v4.status, 0) << v4.err;
  const auto lines = Numbers(ReadFile(Path("zoom4.scr")));
  ASSERT_EQ(lines.size(), frames.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(lines[k][i], frames[k]["position"][i].get<double>(), 0.005 + 1e-9) << "frame " << frames[k]["frame"];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Zoom,
                         ::testing::Values(ZoomCase{"scene.dae", "FlyCam", "readings.json", "/cameras/FlyCam/frames", "1:120"},
                                           ZoomCase{"scene.fbx", "FlyCam", "readings.json", "/cameras/FlyCam/frames", "1:120"},
                                           ZoomCase{"takes-unsimplified.fbx", "FlyCam", "takes-readings.json", "/frames",
                                                    "1:120"},
                                           ZoomCase{"collada/blender-zoom.dae", "ZoomCam", "collada/blender-zoom.json",
                                                    "/frames", "0:50"}),
                         [](const ::testing::TestParamInfo<ZoomCase>& i) { return testsupport::TestName(i.param.scene); });

// The camera's own keys give frames 1 to 120, as in Blender: 120 lines, the first at Blender's
// frame 1 position.
TEST_F(FormatToolTest, CameraKeysGiveTheFramesTheFileHas) {
  for (const char* scene : {"scene.fbx", "scene.dae"}) {
    const RunResult r = Tool({"export", scene, "fly.scr", "--camera", "FlyCam"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("120 frames at 24 fps"), std::string::npos) << r.out;
    const auto lines = Numbers(ReadFile(Path("fly.scr")));
    ASSERT_EQ(lines.size(), 120u);
    EXPECT_EQ(lines[0][0], -60.0) << scene;
    EXPECT_EQ(lines[0][1], -40.0) << scene;
    EXPECT_EQ(lines[0][2], 20.0) << scene;
  }
  const RunResult listed = Tool({"--quiet", "cameras", "scene.fbx"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("1  FlyCam    Rig/FlyCam  perspective  54.43  32.27  1.7778  1 to 120   24"), std::string::npos)
      << listed.out;
}

/// A Collada file with one triangle and no camera.
constexpr const char* kTriangleOnly = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><up_axis>Z_UP</up_axis></asset>
  <library_geometries>
    <geometry id="tri" name="tri"><mesh>
      <source id="tri-pos"><float_array id="tri-pos-array" count="9">0 0 0 1 0 0 0 1 0</float_array>
        <technique_common><accessor source="#tri-pos-array" count="3" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common></source>
      <vertices id="tri-vtx"><input semantic="POSITION" source="#tri-pos"/></vertices>
      <triangles count="1"><input semantic="VERTEX" source="#tri-vtx" offset="0"/><p>0 1 2</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes><visual_scene id="Scene"><node id="Tri" name="Tri"><instance_geometry url="#tri"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#Scene"/></scene>
</COLLADA>
)";

struct RefusalCase {
  const char* name;
  const char* fixture;   ///< from tests/data/formats, or null
  const char* file;      ///< as written into the working folder
  const char* content;   ///< when there is no fixture
  const char* message;   ///< the whole error line after "tolvarin: error: "
};

class Refusal : public FormatToolTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, ExitsWithItsReasonAndWritesNothing) {
  const RefusalCase& c = GetParam();
  if (c.fixture) fs::copy_file(kFormats / c.fixture, Path(c.file));
  else WriteFile(Path(c.file), c.content);
  const auto before = Snapshot(work);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"export", c.file, "out.scr", "--frames", "1:2"},
                                               std::vector<std::string>{"cameras", c.file}}) {
    const RunResult r = Tool(args);
    EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
    std::string message = c.message;
    if (const auto at = message.find("@LIMIT@"); at != std::string::npos) {
      message.replace(at, 7, assimp::MemoryText(assimp::DefaultLimits().memoryBytes));
    }
    EXPECT_EQ(r.err, "tolvarin: error: " + message + "\n") << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Snapshot(work), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusal,
    ::testing::Values(
        RefusalCase{"Obj", "no-camera.obj", "cube.obj", nullptr, "'cube.obj' is not a scene file tolvarin reads: .gltf, .glb, .fbx, .dae, .chan"},
        RefusalCase{"Stl", "no-camera.stl", "cube.stl", nullptr, "'cube.stl' is not a scene file tolvarin reads: .gltf, .glb, .fbx, .dae, .chan"},
        RefusalCase{"Ply", "no-camera.ply", "cube.ply", nullptr, "'cube.ply' is not a scene file tolvarin reads: .gltf, .glb, .fbx, .dae, .chan"},
        RefusalCase{"UnknownExtension", nullptr, "scene.3ds", "MM\x10\x00\x00\x00", "'scene.3ds' is not a scene file tolvarin reads: .gltf, .glb, .fbx, .dae, .chan"},
        // Only the FBX importer reads a .fbx: an OBJ under that name is not read as OBJ.
        RefusalCase{"ObjNamedFbx", "no-camera.obj", "cube.fbx", nullptr,
                    "'cube.fbx' could not be read: FBX-Parser (TOK_DATA, line 1, col 2) unexpected token, expected TOK_KEY"},
        RefusalCase{"NoCamera", nullptr, "triangle.dae", kTriangleOnly,
                    "'triangle.dae' holds 1 mesh and no cameras: there is no camera to read"},
        RefusalCase{"TakesOnOneNode", "ambiguous-takes.fbx", "takes.fbx", nullptr,
                    "takes.fbx: node 'CamA' is moved by the takes 'CamA|CamZAction', 'CamA|CamBAction' and the file does "
                    "not say which one it plays; name one take per object with --animation (for example --animation "
                    "'CamA|CamZAction'), or export with All Actions off"},
        // Never a still camera in silence.
        RefusalCase{"ColladaKeysOutOfOrder", "collada/keys-out-of-order.dae", "flight.dae", nullptr,
                    "'flight.dae' could not be read: animation 'Flight', node 'Flyer', channel 'Flyer/location': key 2 "
                    "at 0.25 s does not come after key 1 at 0.5 s: key times must increase"},
        RefusalCase{"ColladaUnitZero", nullptr, "zero.dae",
                    R"(<?xml version="1.0"?><COLLADA><asset><unit meter="0"/></asset></COLLADA>)",
                    "'zero.dae' could not be read: its unit <unit meter=\"0\"> is not a length: a unit must be a "
                    "number of metres above 0"},
        // A zlib bomb: a billion doubles claimed from 12 compressed bytes, refused before assimp
        // allocates them; and keys that run backwards.
        RefusalCase{"FbxZlibBomb", "../../fuzz/corpus/fuzz_assimp/fbx-zlib-bomb.fbx", "bomb.fbx", nullptr,
                    "'bomb.fbx' could not be read: Objects > Geometry 'Ground' > Vertices: the array states 1000000000 "
                    "values (8000000000 bytes), more than its 12 compressed bytes can hold"},
        RefusalCase{"FbxKeysBackwards", "../../fuzz/corpus/fuzz_assimp/fbx-keys-backwards.fbx", "zoom.fbx", nullptr,
                    "'zoom.fbx' could not be read: camera 'Cam', track FocalLength: key 2 at 0.500000 s comes before key "
                    "1 at 1.000000 s: the key times run backwards"},
        RefusalCase{"Truncated", "truncated.fbx", "truncated.fbx", nullptr,
                    "'truncated.fbx' could not be read: FBX-Tokenize (offset 0x4560) block offset is out of range"},
        // One changed byte in a <p> list: assimp appends indices until memory is gone. The child
        // reading it stops at its limit within seconds.
        RefusalCase{"MemoryBomb", "memory-bomb.dae", "bomb.dae", nullptr,
                    "'bomb.dae' could not be read: the reader ran out of memory (limit @LIMIT@)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace clitest
