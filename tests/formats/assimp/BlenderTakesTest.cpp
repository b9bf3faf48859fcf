// Blender 3.4's FBX export at its default options (takes-default.fbx, made by make_takes.py): a
// take for every action on every object. FlyCam flies on its own action under the empty Rig on
// RigAction, beside Spinner on SpinnerAction, and zooms 35 -> 50 -> 24 mm. Read without options,
// each object plays its own action from Blender's first frame, which must give Blender's own
// camera (takes-readings.json) at every frame 1..120.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AssimpTestSupport.h"

namespace assimptest {
namespace {

using json = nlohmann::json;

constexpr int kTicksPerFrame = 4800 / 24;

const json& Readings() {
  static const json readings = [] {
    std::ifstream in(Fixture("takes-readings.json"));
    return json::parse(in);
  }();
  return readings;
}

Point3 Vec(const json& v) { return Point3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()); }

std::vector<std::string> WarningsWith(const scene::SceneDescription& d, const char* words) {
  std::vector<std::string> found;
  for (const std::string& w : d.warnings) {
    if (w.find(words) != std::string::npos) found.push_back(w);
  }
  return found;
}

struct Worst {
  double metres = 0, viewDegrees = 0, upDegrees = 0, zoom = 0;
};

/// FlyCam of a file read without options against Blender's own at every frame.
Worst AgainstBlender(const char* file) {
  auto d = ReadFixture(file);
  EXPECT_TRUE(d.ok()) << d.error();
  if (!d) return {1e9, 1e9, 1e9, 1e9};
  EXPECT_EQ(d->warnings.size(), 1u) << ::testing::PrintToString(d->warnings);
  auto built = Build(*d);
  runtime::Node* cam = CameraNode(*built, "FlyCam");
  Worst w;
  if (!cam) return {1e9, 1e9, 1e9, 1e9};
  for (const json& f : Readings()["frames"]) {
    const TimeValue t = f["frame"].get<int>() * kTicksPerFrame;
    const Pose pose = PoseAt(*cam, t);
    w.metres = std::max(w.metres, double(Length(pose.position - Vec(f["position"]))));
    w.viewDegrees = std::max(w.viewDegrees, AngleDegrees(pose.view, Vec(f["view"])));
    w.upDegrees = std::max(w.upDegrees, AngleDegrees(pose.up, Vec(f["up"])));
    auto* object = static_cast<CameraObject*>(cam->EvaluateObject(t));
    w.zoom = std::max(w.zoom, std::fabs(object->GetFov(t) / f["hfov"].get<double>() - 1));
  }
  std::printf("[figures] %s FlyCam vs Blender: %.2g m, view %.2g deg, up %.2g deg, fov %.2g\n", file, w.metres,
              w.viewDegrees, w.upDegrees, w.zoom);
  return w;
}

// Keyed at every frame, the file gives Blender's flight and zoom well within the 4.0 dialect's
// two decimals (0.005 m, 0.005 rad = 0.29 degrees) and the classic FocalLength's 0.5 %.
TEST(BlenderTakes, TheDefaultExportPlaysAsBlenderPlaysIt) {
  const Worst exact = AgainstBlender("takes-unsimplified.fbx");
  EXPECT_LT(exact.metres, 0.001);
  EXPECT_LT(exact.viewDegrees, 0.01);
  EXPECT_LT(exact.upDegrees, 0.01);
  EXPECT_LT(exact.zoom, 0.005);
  // At the exporter's default Simplify the file keeps fewer keys, joined linearly (its curves
  // say so): it holds Blender's flight only to some centimetres, and the reader follows the file.
  const Worst simplified = AgainstBlender("takes-default.fbx");
  EXPECT_LT(simplified.metres, 0.1);
  EXPECT_LT(simplified.viewDegrees, 0.3);
  EXPECT_LT(simplified.zoom, 0.005);
}

TEST(BlenderTakes, TheDefaultChoiceIsSaidInOneLine) {
  auto d = ReadFixture("takes-default.fbx");
  ASSERT_TRUE(d.ok()) << d.error();
  ASSERT_EQ(d->warnings.size(), 1u) << ::testing::PrintToString(d->warnings);
  EXPECT_NE(d->warnings[0].find("each plays the action named after it ('FlyCam|FlyCamAction', 'Rig|RigAction', "
                                "'Spinner|SpinnerAction')"),
            std::string::npos)
      << d->warnings[0];
  EXPECT_NE(d->warnings[0].find("taken as frame 1"), std::string::npos) << d->warnings[0];
  EXPECT_EQ(d->framesPerSecond, 24);
  EXPECT_EQ(d->animationRange.Start(), 1 * kTicksPerFrame);
  EXPECT_EQ(d->animationRange.End(), 120 * kTicksPerFrame);
}

// Only the camera's own take named: Rig stands still, and a warning names it and its take.
TEST(BlenderTakes, ACameraWhoseAncestorStandsStillIsSaid) {
  formats::ReadOptions options;
  options.animations = {"FlyCam|FlyCamAction"};
  auto d = ReadFixture("takes-default.fbx", options);
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(WarningsWith(*d, "take for every action").size(), 0u);
  const auto still = WarningsWith(*d, "its ancestor");
  ASSERT_EQ(still.size(), 1u) << ::testing::PrintToString(d->warnings);
  EXPECT_EQ(still[0], "camera 'FlyCam': its ancestor 'Rig' stands still in the animations played, but animation "
                      "'Rig|RigAction' moves it; add --animation 'Rig|RigAction' to play both");

  options.animations = {"FlyCam|FlyCamAction", "Rig|RigAction"};
  auto both = ReadFixture("takes-default.fbx", options);
  ASSERT_TRUE(both.ok()) << both.error();
  EXPECT_EQ(WarningsWith(*both, "its ancestor").size(), 0u) << ::testing::PrintToString(both->warnings);
}

}  // namespace
}  // namespace assimptest
