// Camera objects: constant values, attached tracks and animate mode.
#include <gtest/gtest.h>

#include "runtime/scene/Camera.h"
#include "runtime/scene/PlainObject.h"
#include "runtime/scene/SampledControllers.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/TcbControllers.h"

namespace runtime {
namespace {

TEST(Camera, ConstantsUntilATrackIsAttached) {
  Scene scene;
  Camera camera(&scene);
  EXPECT_EQ(camera.GetSuperClassId(), CAMERA_CLASS_ID);
  EXPECT_FLOAT_EQ(camera.GetFov(0), Camera::kDefaultFov);
  EXPECT_FLOAT_EQ(camera.GetTargetDistance(0), Camera::kDefaultTargetDistance);
  scene.AnimateOn(); // without a track animate mode has nothing to key
  camera.SetFov(100, 0.5f);
  camera.SetTargetDistance(100, 42.0f);
  // Both values were set with time 100, yet they read back at ticks far before and after it,
  // because a camera value without a track is one constant for all times.
  EXPECT_FLOAT_EQ(camera.GetFov(-5000), 0.5f);
  EXPECT_FLOAT_EQ(camera.GetTargetDistance(9999), 42.0f);
  EXPECT_TRUE(camera.Enabled());
  camera.EnableCamera(0);
  EXPECT_FALSE(camera.Enabled());
}

TEST(Camera, TracksTakeKeysInAnimateModeAndConstantsOtherwise) {
  Scene scene;
  Camera camera(&scene);
  auto* fov = new TcbFloatController();
  ASSERT_EQ(camera.SetFovController(fov), 1);
  camera.SetFov(0, 0.8f); // animate mode off: the track's constant
  EXPECT_EQ(fov->GetNumKeys(), 0);
  EXPECT_FLOAT_EQ(camera.GetFov(500), 0.8f);

  scene.AnimateOn();
  camera.SetFov(0, 0.8f);
  camera.SetFov(160, 1.0f);
  EXPECT_EQ(fov->GetNumKeys(), 2);
  // Tick 80 lies halfway between the keys at 0 (0.8) and 160 (1.0), and two keys with equal
  // default settings ease symmetrically, which gives 0.9.
  EXPECT_FLOAT_EQ(camera.GetFov(80), 0.9f);

  auto* distance = new SampledFloatController();
  ASSERT_EQ(camera.SetTargetDistanceController(distance), 1);
  // Animate mode is still on from the field of view part, so this call writes a key at 320 where
  // the earlier calls without a track changed only the constant.
  camera.SetTargetDistance(320, 50.0f);
  EXPECT_EQ(distance->NumKeys(), 1);
  EXPECT_EQ(camera.TargetDistanceTrack(), distance);
}

TEST(Camera, RefusesTracksThatAreNotFloatControllers) {
  Camera camera;
  // This controller lives on the stack, so a refusal must leave it without a holder; a camera that
  // kept it would later discard an object that was never allocated with new.
  TcbPositionController position;
  EXPECT_EQ(camera.SetFovController(&position), 0);
  EXPECT_EQ(camera.SetTargetDistanceController(nullptr), 0);
  EXPECT_EQ(camera.FovTrack(), nullptr);
  EXPECT_EQ(position.GetHolder(), nullptr) << "the caller keeps it";
}

TEST(PlainObject, KeepsItsKind) {
  for (SClass_ID kind : {GEOMOBJECT_CLASS_ID, LIGHT_CLASS_ID, HELPER_CLASS_ID}) {
    PlainObject object(kind);
    EXPECT_EQ(object.GetSuperClassId(), kind);
  }
}

} // namespace
} // namespace runtime
