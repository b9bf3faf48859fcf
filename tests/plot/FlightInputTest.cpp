// The flights a plot reads: a scene camera sampled through the runtime, a script read as the import
// reads it, and that both give the same picture of one flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "formats/SceneFormats.h"
#include "geometry/CameraKeyRecord.h"
#include "plot/FlightFromScene.h"
#include "plot/FlightFromScript.h"
#include "script/ScriptReader.h"
#include "plot/PlotFile.h"
#include "plot/Sheet.h"
#include "plot/TerrainFromScene.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/SceneBuilder.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

/// A scene file read with its meshes and built into a runtime scene.
struct BuiltScene {
  // Keeps the meshes only until Terrain() moves them out.
  scene::SceneDescription description;
  runtime::Scene scene;

  // Returns the first node of that name. Callers dereference the result at once, so the name must
  // exist in the scene.
  runtime::Node* Find(const std::string& name) {
    for (runtime::Node* node : scene.Nodes()) {
      if (node->Name() == name) return node;
    }
    ADD_FAILURE() << "no node " << name;
    return nullptr;
  }
  // Places the meshes by the nodes as they stand at the start of the animation range. It moves the
  // meshes out of description, so call it once for each built scene. A failure is recorded and
  // gives an empty terrain.
  plot::Terrain Terrain() {
    auto t = plot::TerrainFromScene(std::move(description.meshes), scene.Nodes(), scene.AnimRange().Start());
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error().What());
    return t.ok() ? std::move(t->terrain) : plot::Terrain{};
  }
};

// Copies the description into out before building, so the meshes are still there for Terrain().
// ASSERT_ macros need a function returning void, hence the out parameter; callers wrap the call in
// ASSERT_NO_FATAL_FAILURE, because a fatal failure here only leaves this function.
void Build(const scene::SceneDescription& d, BuiltScene& out) {
  out.description = d;
  ASSERT_EQ(plottest::Why(scene::BuildScene(out.description, out.scene)), "");
}

// Picks the reader from the source, then goes through Build() like the scenes made in code. Meshes
// have to be asked for in the options, as Terrain() works from them.
void Load(const std::string& path, BuiltScene& out) {
  const formats::Source source{path, std::nullopt};
  auto format = formats::FormatForReading(source);
  ASSERT_TRUE(format.ok()) << format.error();
  formats::ReadOptions options;
  options.meshes = true;
  auto file = (*format)->read(source, options);
  ASSERT_TRUE(file.ok()) << file.error();
  Build((*file)->description, out);
}

// Without frames, the camera's own keys decide the range. The aspect is fixed at 4:3, the same as
// in Read(), so that flights from both sources can be compared. A failure is recorded and gives an
// empty flight, which the callers' frame counts then catch.
plot::Flight Sampled(runtime::Node& camera, std::optional<base::FrameRange> frames = std::nullopt) {
  auto flight = plot::FlightFromCamera(camera, frames, 4.0f / 3.0f);
  EXPECT_TRUE(flight.ok()) << (flight.ok() ? "" : flight.error().What());
  return flight.ok() ? std::move(*flight) : plot::Flight{};
}

plot::Flight Read(const std::string& script, std::optional<base::FrameRange> frames = std::nullopt) {
  auto flight = plot::FlightFromScript(script, frames, 4.0f / 3.0f);
  EXPECT_TRUE(flight.ok()) << (flight.ok() ? "" : flight.error().What());
  return flight.ok() ? std::move(*flight) : plot::Flight{};
}

// Reads the plan path back from the SVG that was written, so the comparison covers the drawn
// output and not just the sheet's numbers. The caller owns the sheet and can query its plan, ticks
// and wedges afterwards.
std::vector<plot::PagePoint> DrawnPlan(const plot::Flight& flight, const plot::Terrain& terrain, plot::Sheet& sheet) {
  EXPECT_EQ(plottest::Why(sheet.Prepare(flight, terrain, {})), "");
  testsupport::ScratchFolder folder{"plot"};
  EXPECT_EQ(plottest::Why(plot::WritePlotFile(folder / "plot.svg", plot::PlotFormat::Svg, sheet)), "");
  return plottest::MarkedPathPoints(plottest::ReadAll(folder / "plot.svg"), plot::Sheet::kPlanPathMark);
}

TEST(FlightInput, SceneCameraAndItsExportedScriptDrawTheSamePlan) {
  // flightcam.v4.scr is what `tolvarin export` writes of FlightCam (the tool's tests hold it to
  // that, byte for byte): positions to 0.01 units, angles to 0.01 radians.
  BuiltScene built;
  ASSERT_NO_FATAL_FAILURE(Load(TOLVARIN_EXAMPLES "/terrain.gltf", built));
  const plot::Flight fromScene = Sampled(*built.Find("FlightCam"));
  const plot::Flight fromScript = Read(TOLVARIN_CLI_DATA "/flightcam.v4.scr");
  const plot::Terrain terrain = built.Terrain();
  ASSERT_EQ(fromScene.frames.size(), 289u);
  // The loop over the frames below indexes both flights with one k, so the counts must agree
  // before it runs.
  ASSERT_EQ(fromScript.frames.size(), fromScene.frames.size());

  plot::Sheet sceneSheet, scriptSheet;
  const std::vector<plot::PagePoint> a = DrawnPlan(fromScene, terrain, sceneSheet);
  const std::vector<plot::PagePoint> b = DrawnPlan(fromScript, terrain, scriptSheet);
  // The drawing leaves out points closer than a third of a pixel to the last, and cairo merges
  // collinear segments, so the paths are compared as lines: each drawn point of one lies within
  // half a pixel of the other's.
  ASSERT_GT(a.size(), 200u);
  // An empty or very short path would pass the distance check below with little or nothing
  // compared.
  ASSERT_GT(b.size(), 200u);
  // Checked both ways: if one path covered only part of the other, its own points would all lie
  // close and only the reverse pass would fail.
  for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    for (const plot::PagePoint& p : *from) EXPECT_LT(plottest::DistanceToPolyline(p, *to), 0.5) << "drawn point " << p.x << ", " << p.y;
  }
  // The line comparison cannot see where along the path each frame falls, so the frames are also
  // compared one by one, in page units.
  for (std::size_t k = 0; k < fromScene.frames.size(); ++k) {
    const plot::FlightFrame& s = fromScene.frames[k];
    const plot::FlightFrame& t = fromScript.frames[k];
    EXPECT_EQ(t.frame, s.frame);
    const plot::PagePoint ps = sceneSheet.Plan().PageFromWorld(s.position.x, s.position.y);
    const plot::PagePoint pt = scriptSheet.Plan().PageFromWorld(t.position.x, t.position.y);
    EXPECT_LT(std::hypot(ps.x - pt.x, ps.y - pt.y), 0.5) << "frame " << s.frame;
    // The directions the ticks and wedges are drawn along, to the script's two decimals.
    EXPECT_GT(DotProd(s.viewDirection, t.viewDirection), 0.9998f) << "frame " << s.frame;
    // A dot product of 0.9998 is an angle of about 0.02 radians, twice the script's step of 0.01.
    EXPECT_GT(DotProd(s.upDirection, t.upDirection), 0.9998f) << "frame " << s.frame;
  }
  // Ticks, wedges and cuts are picked by frame, so they must match exactly, with no tolerance for
  // the script's rounding.
  EXPECT_EQ(sceneSheet.TickFrames(), scriptSheet.TickFrames());
  EXPECT_EQ(sceneSheet.WedgeFrames(), scriptSheet.WedgeFrames());
  EXPECT_EQ(sceneSheet.Cuts(), scriptSheet.Cuts());
}

/// A camera on a rig: the rig stands at (100, 0, 0) in the host's world; the camera, unturned
/// (looking down its -Z, the world's), is keyed at frames 10, 15 and 20 at 30 frames a second,
/// dipping from 30 units to 10 and back. A square of ground at height 20 lies under it, and a
/// second camera, Still, has no keys.
scene::SceneDescription RigScene() {
  // Ticks in one frame: 4800 / 30 = 160, so the key at frame 10 sits at tick 1600.
  constexpr int tpf = 4800 / 30;
  scene::SceneDescription d = scene::EmptyScene(30);
  // Nodes, parents, cameras, tracks and meshes refer to each other by index, so changing the order
  // here means changing every index below.
  d.nodes.resize(4);
  d.nodes[0].name = "Rig";
  d.nodes[0].translation = Point3(100.0f, 0.0f, 0.0f);
  d.nodes[1].name = "Cam";
  d.nodes[1].parent = 0;
  d.nodes[1].kind = scene::NodeKind::Camera;
  d.nodes[1].camera = 0;
  d.nodes[2].name = "Ground";
  d.nodes[2].kind = scene::NodeKind::Mesh;
  d.nodes[2].translation = Point3(0.0f, 0.0f, 20.0f);
  d.nodes[3].name = "Still";
  d.nodes[3].kind = scene::NodeKind::Camera;
  d.nodes[3].camera = 1;
  d.cameras.resize(2);
  d.cameras[0].fov = 0.8f;
  d.cameras[0].aspect = 1.5f;
  scene::Track track;
  track.node = 1;
  track.ticks = {10 * tpf, 15 * tpf, 20 * tpf};
  // One x, y, z triple for each key, relative to the rig. The middle key (0, 50, 10) is therefore
  // (100, 50, 10) in the world.
  track.values = {0.0f, 0.0f, 30.0f, 0.0f, 50.0f, 10.0f, 0.0f, 100.0f, 30.0f};
  track.origin = "test track";
  d.tracks.push_back(track);
  // Runs from frame 0 to 30, wider than the keys at 10 to 20, so a flight of 11 frames shows that
  // the keys set the range.
  d.animationRange = Interval(0, 30 * tpf);
  scene::MeshGeometry ground;
  ground.node = 2;
  // The corners are at height 0 in the node's own space; the node's translation lifts them to 20.
  // The square spans x from 0 to 500, so the camera at x = 100 stays above or below it.
  ground.positions = {Point3(0.0f, -500.0f, 0.0f), Point3(500.0f, -500.0f, 0.0f), Point3(500.0f, 500.0f, 0.0f),
                      Point3(0.0f, 500.0f, 0.0f)};
  ground.indices = {0, 1, 2, 0, 2, 3};
  d.meshes.push_back(ground);
  return d;
}

TEST(FlightInput, CameraIsSampledEveryFrameOfItsKeysInTheWorld) {
  BuiltScene built;
  ASSERT_NO_FATAL_FAILURE(Build(RigScene(), built));
  const plot::Flight flight = Sampled(*built.Find("Cam"));
  ASSERT_EQ(flight.frames.size(), 11u);
  for (std::size_t k = 0; k < flight.frames.size(); ++k) {
    const plot::FlightFrame& f = flight.frames[k];
    const int frame = 10 + static_cast<int>(k);
    EXPECT_EQ(f.frame, frame);
    // The camera covers 50 units in 5 frames, 10 a frame. Its height falls 20 in the same time, 4
    // a frame, so frame 13 is at 30 - 12 = 18.
    const float y = 10.0f * (frame - 10);
    const float z = frame <= 15 ? 30.0f - 4.0f * (frame - 10) : 10.0f + 4.0f * (frame - 15);
    EXPECT_NEAR(f.position.x, 100.0f, 1e-4f) << frame;
    EXPECT_NEAR(f.position.y, y, 1e-3f) << frame;
    EXPECT_NEAR(f.position.z, z, 1e-3f) << frame;
    EXPECT_EQ(f.viewDirection, Point3(0.0f, 0.0f, -1.0f)) << frame;
    EXPECT_EQ(f.upDirection, Point3(0.0f, 1.0f, 0.0f)) << frame;
    EXPECT_FLOAT_EQ(f.horizontalFov, 0.8f);
    // The camera itself has an aspect of 1.5; the one passed to the sampler wins.
    EXPECT_FLOAT_EQ(f.aspect, 4.0f / 3.0f);
  }
}

TEST(FlightInput, GivenFramesAreSampledWhateverTheKeys) {
  BuiltScene built;
  ASSERT_NO_FATAL_FAILURE(Build(RigScene(), built));
  // Both ends are included, so -2 to 2 gives five frames, all of them before the first key and two
  // before the animation range.
  const plot::Flight flight = Sampled(*built.Find("Cam"), base::FrameRange{-2, 2});
  ASSERT_EQ(flight.frames.size(), 5u);
  EXPECT_EQ(flight.frames.front().frame, -2);
  EXPECT_EQ(flight.frames.back().frame, 2);
  EXPECT_NEAR(flight.frames.back().position.z, 30.0f, 1e-4f);  // held at the first key
}

TEST(FlightInput, FlightBelowTheGroundIsFoundAtItsFrames) {
  // Under ground of height 20 while the camera is lower: frames 13 (z 18) to 17 (z 18).
  BuiltScene built;
  ASSERT_NO_FATAL_FAILURE(Build(RigScene(), built));
  const plot::Flight flight = Sampled(*built.Find("Cam"));
  plot::Sheet sheet;
  ASSERT_EQ(plottest::Why(sheet.Prepare(flight, built.Terrain(), {})), "");
  // Frames 12 and 18 are at height 22, just clear of the ground, so the range has to start and end
  // exactly here.
  EXPECT_EQ(sheet.BelowGround(), (std::vector<plot::FrameRange>{{13, 17}}));
  EXPECT_NEAR(sheet.GroundUnder(0), 20.0f, 1e-3f);
}

TEST(FlightInput, CameraErrorsSayWhy) {
  BuiltScene built;
  ASSERT_NO_FATAL_FAILURE(Build(RigScene(), built));
  // Frames 0 to 10000000 are 10000001 frames, one over the limit, while their last tick, 1.6
  // billion, still fits a 32-bit int. Frame 15000000 would be tick 2.4 billion, which does not
  // fit. That range is over the frame limit too, so the case also fixes that the time error is the
  // one reported.
  const struct {
    const char* node;
    std::optional<base::FrameRange> frames;
    const char* message;
  } cases[] = {
      {"Rig", base::FrameRange{0, 1}, "node 'Rig' shows no camera"},
      {"Still", std::nullopt, "camera 'Still' has no animation keys"},
      {"Cam", base::FrameRange{0, 10'000'000}, "10000001 frames; a plot draws at most 10000000"},
      {"Cam", base::FrameRange{0, 15'000'000}, "lie beyond the host's time at 30 frames a second"},
  };
  for (const auto& c : cases) {
    auto flight = plot::FlightFromCamera(*built.Find(c.node), c.frames, 1.0f);
    ASSERT_FALSE(flight.ok()) << c.message;
    EXPECT_NE(flight.error().What().find(c.message), std::string::npos) << flight.error();
  }
}

TEST(FlightInput, ScriptLinesAreFramesFromZeroAsTheImportKeysThem) {
  testsupport::ScratchFolder folder{"plot"};
  // Mixes a comment ahead of the header, a blank line, comma-separated fields and space-separated
  // ones; only the two lines of six numbers become frames.
  const std::string path = folder / "two.scr";
  std::ofstream(path) << "# a comment first\nVista Script File\n\n"
                      << "      1.00,      2.00,      3.00,      0.10,     -1.60,      0.20\n"
                      << "4 5 6 0 0 0\n";
  EXPECT_TRUE(FileLooksLikeScript(path.c_str()));
  const plot::Flight flight = Read(path);
  ASSERT_EQ(flight.frames.size(), 2u);
  const double values[2][6] = {{1, 2, 3, 0.1, -1.6, 0.2}, {4, 5, 6, 0, 0, 0}};
  for (int k = 0; k < 2; ++k) {
    const CameraKeyRecord record = MakeCameraKeyRecord(k + 1, values[k]);
    const plot::FlightFrame& f = flight.frames[static_cast<std::size_t>(k)];
    EXPECT_EQ(f.frame, k);
    EXPECT_EQ(f.position, record.position);
    EXPECT_EQ(f.viewDirection, ViewDirection(record));
    EXPECT_EQ(f.upDirection, UpDirection(record));
    EXPECT_NEAR(f.horizontalFov, 50.0 * M_PI / 180.0, 1e-6);
  }
  // A range that runs past the script is cut to the frames it holds: of 1 to 5 only frame 1
  // exists. A range that misses the script altogether is an error, as the test of script errors
  // shows.
  const plot::Flight second = Read(path, base::FrameRange{1, 5});
  ASSERT_EQ(second.frames.size(), 1u);
  EXPECT_EQ(second.frames.front().frame, 1);
}

TEST(FlightInput, ScriptErrorsNameTheFileAndTheDataLine) {
  testsupport::ScratchFolder folder{"plot"};
  const struct {
    const char* text;
    std::optional<base::FrameRange> frames;
    const char* message;
  } cases[] = {
      {"", std::nullopt, "not a VistaPro script: its first line is not 'Vista Script File'"},
      {"{ \"asset\": {} }\n", std::nullopt, "not a VistaPro script"},
      {"Vista Script File\n", std::nullopt, "the script has no data lines"},
      {"Vista Script File\n# only comments\n", std::nullopt, "the script has no data lines"},
      {"Vista Script File\n1 2 3 4 5 6\n1 2 3\n", std::nullopt, "data line 2 holds 3 fields, not the six numbers"},
      {"Vista Script File\n; Frame 0\nCameraXYZ 1, 2, 3\n", std::nullopt, "classic-dialect scripts are not read"},
      {"Vista Script File\n1 2 3 4 5 6\n1 1e400 3 4 5 6\n", std::nullopt, "data line 2: field 2 (inf) is not a finite number"},
      {"Vista Script File\n1 2 3 4 5 6\n", base::FrameRange{3, 4}, "frames 3 to 4 hold no data lines (the script's frames are 0 to 0)"},
  };
  for (const auto& c : cases) {
    const std::string path = folder / "bad.scr";
    // The cases share one path, so each must replace the text of the one before.
    std::ofstream(path, std::ios::trunc) << c.text;
    auto flight = plot::FlightFromScript(path, c.frames, 1.0f);
    ASSERT_FALSE(flight.ok()) << c.message;
    EXPECT_NE(flight.error().What().find(c.message), std::string::npos) << flight.error();
    EXPECT_NE(flight.error().What().find("'" + path + "'"), std::string::npos) << flight.error();
  }
  // The check answers false for a file that cannot be opened, just as for one of another format.
  // Only reading the flight gives the system's reason.
  EXPECT_FALSE(FileLooksLikeScript((folder / "missing.scr").c_str()));
  EXPECT_FALSE(FileLooksLikeScript(TOLVARIN_EXAMPLES "/terrain.gltf"));
  auto missing = plot::FlightFromScript(folder / "missing.scr", std::nullopt, 1.0f);
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().What().find("No such file"), std::string::npos) << missing.error();
}

} // namespace
