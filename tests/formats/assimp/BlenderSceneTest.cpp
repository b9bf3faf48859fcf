// Blender 3.4's scene (three cameras: one under an animated, non-uniformly scaled rig, one still
// with a vertical sensor fit, one orbiting) as FBX and Collada, against Blender's own per-frame
// readings and against the same scene read from glTF. Every frame 1..120 is compared: this is
// where a T·S·R composition, a lost pivot or a wrong camera axis shows up as tens of degrees.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/TestFiles.h"
#include "AssimpTestSupport.h"
#include "formats/gltf/Document.h"
#include "formats/gltf/SceneReader.h"

namespace assimptest {
namespace {

using json = nlohmann::json;

constexpr int kFps = 24;
constexpr int kTicksPerFrame = 4800 / kFps;
/// Single-precision keys (FBX) and seven significant digits (Collada) are the whole difference.
constexpr double kMetres = 1e-3;
constexpr double kDegrees = 1e-3;

const json& Readings() {
  static const json readings = [] {
    std::ifstream in(Fixture("readings.json"));
    return json::parse(in);
  }();
  return readings;
}

Point3 Vec(const json& v) { return Point3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()); }

/// Blender's up made perpendicular to its view, as PoseAt makes the host's.
Point3 RigidUp(const Point3& view, const Point3& up) { return Normalize(up - view * DotProd(up, view)); }

struct Worst {
  double metres = 0, viewDegrees = 0, upDegrees = 0;
  void Add(const Pose& a, const Pose& b) {
    metres = std::max(metres, double(Length(a.position - b.position)));
    viewDegrees = std::max(viewDegrees, AngleDegrees(a.view, b.view));
    upDegrees = std::max(upDegrees, AngleDegrees(a.up, b.up));
  }
};

struct Case {
  const char* file;
  const char* camera;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.file) + "_" + info.param.camera;
  for (char& c : name) if (c == '.' || c == '-') c = '_';
  return name;
}

class BlenderScene : public ::testing::TestWithParam<Case> {};

TEST_P(BlenderScene, AgreesWithBlendersReadingsAtEveryFrame) {
  auto description = ReadFixture(GetParam().file);
  ASSERT_TRUE(description.ok()) << description.error();
  auto built = Build(*description);
  runtime::Node* camera = CameraNode(*built, GetParam().camera);
  ASSERT_NE(camera, nullptr);
  const json& frames = Readings()["cameras"][GetParam().camera]["frames"];
  ASSERT_EQ(frames.size(), 120u);
  Worst worst;
  for (const json& f : frames) {
    const int frame = f["frame"].get<int>();
    Pose blender;
    blender.position = Vec(f["position"]);
    blender.view = Normalize(Vec(f["view"]));
    blender.up = RigidUp(blender.view, Vec(f["up"]));
    const Pose host = PoseAt(*camera, frame * kTicksPerFrame);
    worst.Add(host, blender);
    ASSERT_LT(Length(host.position - blender.position), kMetres) << "frame " << frame;
    ASSERT_LT(AngleDegrees(host.view, blender.view), kDegrees) << "frame " << frame;
    ASSERT_LT(AngleDegrees(host.up, blender.up), kDegrees) << "frame " << frame;
  }
  std::printf("[figures] %s %s vs Blender: %.2g m, view %.2g deg, up %.2g deg\n", GetParam().file, GetParam().camera,
              worst.metres, worst.viewDegrees, worst.upDegrees);
}

TEST_P(BlenderScene, AgreesWithTheSameSceneReadFromGltfAtEveryFrame) {
  auto description = ReadFixture(GetParam().file);
  ASSERT_TRUE(description.ok()) << description.error();
  auto doc = gltf::LoadDocument(Fixture("scene.glb"));
  ASSERT_TRUE(doc.ok()) << doc.error();
  auto gltfDescription = gltf::ReadScene(*doc, {});
  ASSERT_TRUE(gltfDescription.ok()) << gltfDescription.error();
  auto built = Build(*description);
  auto fromGltf = Build(*gltfDescription);
  runtime::Node* camera = CameraNode(*built, GetParam().camera);
  runtime::Node* gltfCamera = CameraNode(*fromGltf, GetParam().camera);
  ASSERT_TRUE(camera && gltfCamera);
  Worst worst;
  for (int frame = 1; frame <= 120; ++frame) {
    const Pose a = PoseAt(*camera, frame * kTicksPerFrame), b = PoseAt(*gltfCamera, frame * kTicksPerFrame);
    worst.Add(a, b);
    ASSERT_LT(Length(a.position - b.position), kMetres) << "frame " << frame;
    ASSERT_LT(AngleDegrees(a.view, b.view), kDegrees) << "frame " << frame;
    ASSERT_LT(AngleDegrees(a.up, b.up), kDegrees) << "frame " << frame;
  }
  std::printf("[figures] %s %s vs glTF: %.2g m, view %.2g deg, up %.2g deg\n", GetParam().file, GetParam().camera,
              worst.metres, worst.viewDegrees, worst.upDegrees);
}

INSTANTIATE_TEST_SUITE_P(Files, BlenderScene,
                         ::testing::Values(Case{"scene.fbx", "FlyCam"}, Case{"scene.fbx", "OrbitCam"},
                                           Case{"scene.fbx", "TowerCam"}, Case{"scene.dae", "FlyCam"},
                                           Case{"scene.dae", "OrbitCam"}, Case{"scene.dae", "TowerCam"},
                                           Case{"camera-only.dae", "OrbitCam"}),
                         CaseName);

class BlenderSceneFile : public ::testing::TestWithParam<const char*> {};

// Frames as the file has them: Blender's scene runs from frame 1, which assimp moves to tick 0
// in FBX; the take's own start puts it back.
TEST_P(BlenderSceneFile, KeepsTheFramesAndRateOfTheFile) {
  auto d = ReadFixture(GetParam());
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d->framesPerSecond, kFps);
  EXPECT_EQ(d->animationRange.Start(), 1 * kTicksPerFrame);
  EXPECT_EQ(d->animationRange.End(), 120 * kTicksPerFrame);
  for (const scene::Track& t : d->tracks) {
    EXPECT_EQ(t.ticks.size(), 120u) << t.origin;
    EXPECT_EQ(t.ticks.front(), kTicksPerFrame) << t.origin;
  }
}

// The horizontal angle as the file gives it: right for the sensor fits that follow the width,
// 4.3 degrees narrow for TowerCam's vertical fit. Collada cannot tell the fit, and a warning says
// so; Blender's FBX states a horizontal gate fit (GateFit 2) for every camera, which is read as
// stated, and its focal-length curves are read as field-of-view tracks.
TEST_P(BlenderSceneFile, TakesTheFilesFieldOfViewAndSaysWhatItCannotTell) {
  auto d = ReadFixture(GetParam());
  ASSERT_TRUE(d.ok()) << d.error();
  const json& cameras = Readings()["cameras"];
  std::map<std::string, const scene::CameraDescription*> byName;
  for (const scene::NodeDescription& n : d->nodes) {
    if (n.kind == scene::NodeKind::Camera) byName[n.name] = &d->cameras[static_cast<std::size_t>(n.camera)];
  }
  ASSERT_EQ(byName.size(), 3u);
  for (const char* name : {"FlyCam", "OrbitCam"}) {
    EXPECT_NEAR(byName[name]->fov, cameras[name]["frames"][0]["hfov"].get<double>(), 1e-6) << name;
    EXPECT_NEAR(byName[name]->aspect, 1920.0 / 1080.0, 1e-6) << name;
  }
  EXPECT_NEAR(byName["TowerCam"]->fov, 0.417363524, 1e-6);
  const auto said = [&](const char* words) {
    for (const std::string& w : d->warnings) if (w.find(words) != std::string::npos) return true;
    return false;
  };
  const bool fbx = std::string(GetParam()).ends_with(".fbx");
  EXPECT_EQ(said("sensor was fitted"), !fbx) << ::testing::PrintToString(d->warnings);
  EXPECT_FALSE(said("animates a camera's field of view")) << ::testing::PrintToString(d->warnings);
  if (fbx) {
    // 2 atan(18 / 35) = 0.950022 rad for FlyCam's 35 mm on 36 mm fitted across, at each key.
    for (const scene::Track& t : d->tracks) {
      if (t.target != scene::TrackTarget::Fov || t.camera != byName["FlyCam"] - d->cameras.data()) continue;
      EXPECT_NEAR(t.values[0], 0.950022, 1e-5) << t.origin;
    }
    EXPECT_EQ(byName["FlyCam"]->angleSource, scene::AngleSource::FromFocalLength);
  }
}

// FlyCam's zoom (35, 50, 24, 35 mm) as the Collada file's xfov channel: a field-of-view track
// keyed at each of Blender's frames with Blender's own rendered angle.
TEST(BlenderSceneFile, ColladaZoomIsTheCamerasFieldOfViewTrack) {
  auto d = ReadFixture("scene.dae");
  ASSERT_TRUE(d.ok()) << d.error();
  int flyCam = -1;
  for (const scene::NodeDescription& n : d->nodes) {
    if (n.name == "FlyCam") flyCam = n.camera;
  }
  const scene::Track* zoom = nullptr;
  for (const scene::Track& t : d->tracks) {
    if (t.target == scene::TrackTarget::Fov) {
      EXPECT_EQ(zoom, nullptr) << "a second field-of-view track: " << t.origin;
      zoom = &t;
    }
  }
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->camera, flyCam);
  EXPECT_EQ(zoom->interpolation, scene::Interpolation::Linear);
  const json& frames = Readings()["cameras"]["FlyCam"]["frames"];
  ASSERT_EQ(zoom->ticks.size(), frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    EXPECT_EQ(zoom->ticks[k], frames[k]["frame"].get<int>() * kTicksPerFrame);
    EXPECT_NEAR(zoom->values[k], frames[k]["hfov"].get<double>(), 2e-6) << "frame " << frames[k]["frame"];
  }
  for (const std::string& w : d->warnings) EXPECT_EQ(w.find("field of view, which is not read"), std::string::npos) << w;
}

INSTANTIATE_TEST_SUITE_P(Files, BlenderSceneFile, ::testing::Values("scene.fbx", "scene.dae"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return testsupport::TestName(i.param); });

TEST(BlenderSceneFile, SaysNothingOfFieldOfViewAnimationWhereThereIsNone) {
  auto d = ReadFixture("camera-only.dae");
  ASSERT_TRUE(d.ok()) << d.error();
  for (const std::string& w : d->warnings) EXPECT_EQ(w.find("field of view, which is not read"), std::string::npos) << w;
}

} // namespace
} // namespace assimptest
