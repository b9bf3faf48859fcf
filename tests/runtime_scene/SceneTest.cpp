// The scene: hierarchy and world transforms, scene order, time settings and animate mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdk/Globals.h"
#include "runtime/scene/ActiveScene.h"
#include "runtime/scene/ExportContextImpl.h"
#include "runtime/scene/SampledControllers.h"
#include "runtime/scene/SceneGraph.h"
#include "tests/runtime_scene/Expect.h"

namespace runtime {
namespace {

using test::AxisAngle;
using test::Deg;
using test::ExpectNear;

const Point3 kZ(0.0f, 0.0f, 1.0f);

TEST(Scene, WorldTransformIsLocalTimesParentWorld) {
  Scene scene;
  Node* grand = scene.CreateNode(nullptr, "grand");
  Node* parent = scene.CreateNode(grand, "parent");
  Node* child = scene.CreateNode(parent, "child");
  // The final false means no keys, so the three local transforms are constants and the tick passed
  // does not matter.
  grand->Transform()->SetValue(0, Point3(), Quat(), Point3(2.0f, 2.0f, 2.0f), false);
  parent->Transform()->SetValue(0, Point3(10.0f, 0.0f, 0.0f), AxisAngle(kZ, Deg(90.0f)), Point3(1.0f, 1.0f, 1.0f), false);
  child->Transform()->SetValue(0, Point3(1.0f, 0.0f, 0.0f), Quat(), Point3(1.0f, 1.0f, 1.0f), false);

  // Child origin (1, 0, 0): a quarter turn about z gives (0, 1, 0), plus (10, 0, 0), then scaled by 2.
  const Matrix3 world = child->GetWorldTransform(0);
  ExpectNear(world.GetTrans(), {20.0f, 2.0f, 0.0f});
  // Row 0 is the child's x axis in the world: the parent's quarter turn sends it to y and the
  // topmost node's scale doubles it.
  ExpectNear(world[0], {0.0f, 2.0f, 0.0f});
  ExpectNear(world, child->LocalTransform(0) * parent->GetWorldTransform(0));

  // An animated parent moves the child at every tick.
  auto* track = new SampledPositionController(Interpolation::Linear);
  ASSERT_TRUE(track->AppendKey(0, {0.0f, 0.0f, 0.0f}));
  ASSERT_TRUE(track->AppendKey(4800, {0.0f, 0.0f, 8.0f}));
  ASSERT_EQ(grand->Transform()->SetPositionController(track), 1);
  // At half of 4800 the track gives z = 4. It is the scaling node's own translation, applied after
  // its scale, so it is added undoubled.
  ExpectNear(child->GetWorldTransform(2400).GetTrans(), {20.0f, 2.0f, 4.0f});
}

TEST(Scene, SetTransformFromAMatrixRoundTrips) {
  Scene scene;
  Node* node = scene.CreateNode(nullptr, "n");
  // Scaling comes before rotating, so the matrix has no shear and splits exactly into the
  // position, rotation and scale that a node stores.
  Matrix3 tm = ScaleMatrix({1.0f, 2.0f, 3.0f}) * RotateYPRMatrix(0.3f, -0.7f, 1.1f);
  tm.SetTrans({4.0f, -5.0f, 6.0f});
  node->SetTransform(0, tm);
  ExpectNear(node->GetWorldTransform(0), tm, 1e-5f);

  // A mirrored matrix has a negative determinant, which no rotation can express, so the sign has
  // to end up in the scale.
  Matrix3 mirrored = ScaleMatrix({-1.0f, 1.0f, 1.0f}) * RotateZMatrix(0.5f);
  node->SetTransform(0, mirrored);
  ExpectNear(node->GetWorldTransform(0), mirrored);
}

// Appends the name before deciding, so the node that stops the enumeration is part of the string.
// A non-zero return ends the enumeration, and EnumerateNodes then reports 0 instead of 1.
struct Named : NodeEnumCallback {
  int VisitNode(SceneNode* node) override {
    names += node->GetName();
    return stopAt == node->GetName() ? 1 : 0;
  }
  std::string names;
  std::string stopAt;
};

TEST(Scene, SceneOrderIsDepthFirstWithChildrenInOrder) {
  Scene scene;
  Node* a = scene.CreateNode(nullptr, "A");
  Node* b = scene.CreateNode(a, "B");
  scene.CreateNode(b, "C");
  scene.CreateNode(a, "D")->SetHidden(true);
  scene.CreateNode(nullptr, "E");

  ExportContextImpl context(scene);
  Named all;
  EXPECT_EQ(context.EnumerateNodes(&all), 1);
  EXPECT_EQ(all.names, "ABCDE") << "hidden nodes too";
  Named stopped;
  stopped.stopAt = "C";
  EXPECT_EQ(context.EnumerateNodes(&stopped), 0);
  EXPECT_EQ(stopped.names, "ABC");

  EXPECT_EQ(scene.Nodes().size(), 5u);
  EXPECT_EQ(scene.FindNode("D")->Parent(), a);
  // A top-level node reports no parent, although it hangs below the scene's root.
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(scene.FindNode("nothing"), nullptr);
}

TEST(Scene, FrameRateMustDivideTheTicksOfASecond) {
  Scene scene;
  EXPECT_EQ(scene.TicksPerFrame(), 160);
  EXPECT_EQ(scene.AnimRange(), Interval(0, 16000));
  // With 4800 ticks in a second, 0 and -30 are not positive, 7 leaves a remainder, and 9600 would
  // make a frame shorter than one tick.
  for (int bad : {0, -30, 7, 9600}) {
    const base::Status s = scene.SetFrameRate(bad);
    EXPECT_FALSE(s) << bad;
    EXPECT_NE(s.error().message.find(std::to_string(bad)), std::string::npos) << s.error().message;
  }
  ASSERT_TRUE(scene.SetFrameRate(24));
  // 4800 / 24 = 200 ticks per frame.
  EXPECT_EQ(scene.TicksPerFrame(), 200);
  EXPECT_FALSE(scene.SetAnimRange(Interval(10, 5)));
  EXPECT_FALSE(scene.SetAnimRange(Interval()));
  ASSERT_TRUE(scene.SetAnimRange(Interval(-100, 100)));
  EXPECT_EQ(scene.AnimRange(), Interval(-100, 100));
}

TEST(Globals, ActOnTheActiveSceneAndNestAnimateMode) {
  Scene scene;
  ASSERT_TRUE(scene.SetFrameRate(25));
  ASSERT_TRUE(scene.SetAnimRange(Interval(192, 960)));
  {
    ActiveSceneScope active(scene);
    EXPECT_EQ(GetTicksPerFrame(), 192);
    EXPECT_EQ(GetAnimStart(), 192);
    EXPECT_EQ(GetAnimEnd(), 960);

    AnimateOn();
    SuspendAnimate(); // saves on
    EXPECT_FALSE(IsAnimating());
    SuspendAnimate(); // saves off
    AnimateOn();
    EXPECT_TRUE(IsAnimating());
    // The saved states form a stack holding on, then off. This resume takes back off, although
    // AnimateOn was called in between, and the next one takes back on.
    ResumeAnimate();
    EXPECT_FALSE(IsAnimating());
    ResumeAnimate();
    EXPECT_TRUE(IsAnimating());
    ResumeAnimate(); // nothing saved: no change
    EXPECT_TRUE(IsAnimating());
    AnimateOff();
    EXPECT_FALSE(scene.IsAnimating());
  }
  EXPECT_EQ(ActiveScene(), nullptr);
  // With no active scene the globals answer with the values of a fresh scene: 160 ticks per frame
  // and a range of 0 to 16000, which is 100 frames. AnimateOn then has nothing to switch.
  EXPECT_EQ(GetTicksPerFrame(), 160);
  EXPECT_EQ(GetAnimStart(), 0);
  EXPECT_EQ(GetAnimEnd(), 16000);
  AnimateOn();
  EXPECT_FALSE(IsAnimating());
}

TEST(Globals, DestroyedSceneStopsBeingActive) {
  auto scene = std::make_unique<Scene>();
  // Set without a scope object, so nothing but the scene's own destructor can clear the global
  // pointer; otherwise it would point at freed memory.
  SetActiveScene(scene.get());
  scene.reset();
  EXPECT_EQ(ActiveScene(), nullptr);
}

} // namespace
} // namespace runtime
