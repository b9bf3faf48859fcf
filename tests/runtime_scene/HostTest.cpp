// The host interfaces over a scene: unique names, controller creation, the import context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/sdk/Globals.h"
#include "runtime/scene/Camera.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/SceneHost.h"
#include "runtime/scene/TcbControllers.h"
#include "runtime/scene/UniqueName.h"
#include "tests/runtime_scene/Expect.h"

namespace runtime {
namespace {

TEST(MakeNameUnique, LowestFreeTwoDigitSuffix) {
  struct Case {
    std::vector<std::string> existing;
    std::string asked, expected;
  };
  // Fills the names Cam and Cam01 to Cam99, so that every two-digit suffix is taken and the search
  // has to go on to a third digit.
  std::vector<std::string> hundred{"Cam"};
  for (int i = 1; i < 100; ++i) hundred.push_back((i < 10 ? "Cam0" : "Cam") + std::to_string(i));
  // A free name comes back unchanged, and the comparison is case-sensitive. For a taken name the
  // trailing digits are dropped before numbering starts at 01: Cam7 gives Cam01, and Cam01 gives
  // Cam02 because Cam01 itself is taken. A name made only of digits keeps them as its base, so 007
  // gives 00701.
  const Case cases[] = {
      {{}, "TolvarinCam", "TolvarinCam"},
      {{"TolvarinCam"}, "TolvarinCam", "TolvarinCam01"},
      {{"TolvarinCam", "TolvarinCam01"}, "TolvarinCam", "TolvarinCam02"},
      {{"TolvarinCam", "TolvarinCam02"}, "TolvarinCam", "TolvarinCam01"},
      {{"tolvarincam"}, "TolvarinCam", "TolvarinCam"},
      {{"Cam01"}, "Cam01", "Cam02"},
      {{"Cam7"}, "Cam7", "Cam01"},
      {hundred, "Cam", "Cam100"},
      {{"007"}, "007", "00701"},
      {{""}, "", "01"},
  };
  for (const Case& c : cases) {
    // Each case needs its own scene, since names left from an earlier case would count as taken.
    Scene scene;
    for (const std::string& name : c.existing) scene.CreateNode(nullptr, name);
    EXPECT_EQ(MakeUniqueName(scene, c.asked), c.expected) << c.asked;
  }
}

TEST(SceneHost, MakeNameUniqueEditsTheString) {
  Scene scene;
  // The inner call creates the parent, so the taken name sits on a nested node and is found only
  // if the search covers the whole hierarchy.
  scene.CreateNode(scene.CreateNode(nullptr, "top"), "TolvarinCam");
  SceneHost host(scene);
  CStr name("TolvarinCam");
  host.MakeNameUnique(name);
  EXPECT_STREQ(name.data(), "TolvarinCam01");
}

TEST(SceneHost, CreatesTheRegisteredControllerClassesOnly) {
  Scene scene;
  SceneHost host(scene);
  struct Case {
    SClass_ID super;
    Class_ID cls;
  };
  for (const Case& c : {Case{CTRL_POSITION_CLASS_ID, TCB_POSITION_CLASS_ID}, Case{CTRL_ROTATION_CLASS_ID, TCB_ROTATION_CLASS_ID},
                        Case{CTRL_FLOAT_CLASS_ID, TCB_FLOAT_CLASS_ID}}) {
    // Controllers are discarded through DeleteThis, so the smart pointer gets that as its deleter
    // and the controller is released even when the assertion below leaves the test early.
    std::unique_ptr<Controller, void (*)(Controller*)> made(host.CreateInstance(c.super, c.cls),
                                                          [](Controller* p) { p->DeleteThis(); });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetSuperClassId(), c.super);
    EXPECT_EQ(made->GetClassId(), c.cls);
    EXPECT_NE(made->GetKeyInterface(), nullptr);
  }
  // The superclass and the class must belong together: a known class asked for under the wrong
  // superclass yields null, just as an unknown class does.
  EXPECT_EQ(host.CreateInstance(CTRL_ROTATION_CLASS_ID, TCB_POSITION_CLASS_ID), nullptr);
  EXPECT_EQ(host.CreateInstance(CTRL_POSITION_CLASS_ID, Class_ID(0x442312, 1)), nullptr);
  EXPECT_EQ(host.CreateInstance(CTRL_MATRIX3_CLASS_ID, Class_ID(0, 0)), nullptr);
  // The counter counts requests, not successes: three controllers made and three requests refused.
  EXPECT_EQ(host.CreateInstanceCount(), 6);
}

TEST(SceneHost, FaultsRefuseClassesAndHideKeyInterfaces) {
  Scene scene;
  // The fault is set per class, so the position controller below is still created, while the key
  // interface fault applies to whatever the host does create.
  scene.Faults().nullInstanceClasses = {TCB_FLOAT_CLASS_ID};
  scene.Faults().noKeyInterface = true;
  SceneHost host(scene);
  EXPECT_EQ(host.CreateInstance(CTRL_FLOAT_CLASS_ID, TCB_FLOAT_CLASS_ID), nullptr);
  Controller* c = host.CreateInstance(CTRL_POSITION_CLASS_ID, TCB_POSITION_CLASS_ID);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetKeyInterface(), nullptr);
  c->DeleteThis();
}

TEST(SceneHost, IsTheActiveSceneWhileItLives) {
  Scene scene;
  scene.SetCurrentTime(480);
  {
    // The host makes its scene the active one for its own lifetime, which is how the global
    // AnimateOn below reaches this scene without being given it.
    SceneHost host(scene);
    EXPECT_EQ(ActiveScene(), &scene);
    EXPECT_EQ(host.GetCurrentTime(), 480);
    AnimateOn();
    EXPECT_TRUE(scene.IsAnimating());
  }
  EXPECT_EQ(ActiveScene(), nullptr);
}

TEST(ImportContext, BuildsANodeThatJoinsTheScene) {
  Scene scene;
  SceneHost host(scene);
  ImportContext& context = host.Import();
  CameraObject* cam = context.CreateCameraObject(0);
  ImportNode* node = context.CreateNode();
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(scene.Nodes().empty()) << "not in the scene before AddNodeToScene";
  node->AttachObject(cam);
  node->SetName("Imported");
  Matrix3 tm = RotateYPRMatrix(0.1f, 0.2f, 0.3f);
  tm.SetTrans({1.0f, 2.0f, 3.0f});
  // Animate mode is off, so the matrix is stored as constants in the node's controllers and no key
  // is made.
  node->SetTransform(0, tm);
  EXPECT_EQ(context.AddNodeToScene(node), 1);
  // A return of 1 means the scene has taken the node over, so the test must not delete it; 0 means
  // nothing changed.
  EXPECT_EQ(context.AddNodeToScene(node), 0) << "already in the scene";
  EXPECT_EQ(context.AddNodeToScene(nullptr), 0);

  ASSERT_EQ(scene.Nodes().size(), 1u);
  SceneNode* joined = node->GetSceneNode();
  EXPECT_STREQ(joined->GetName(), "Imported");
  EXPECT_EQ(joined->EvaluateObject(0), cam);
  test::ExpectNear(joined->GetWorldTransform(0), tm);

  context.RedrawViews();
  context.RedrawViews();
  // Import returns the same context each time, so the redraws requested through the reference
  // above show up in the count here.
  EXPECT_EQ(host.Import().RedrawCount(), 2);
  context.SetAnimRange(Interval(-160, 32000));
  EXPECT_EQ(context.GetAnimRange(), Interval(-160, 32000));
  context.SetAnimRange(Interval(100, 0)); // reversed: ignored
  EXPECT_EQ(scene.AnimRange(), Interval(-160, 32000));
}

TEST(ImportNode, SetTransformKeysOnlyInAnimateMode) {
  Scene scene;
  SceneHost host(scene);
  // The node never joins the scene, so the test owns it. Being declared last, it is destroyed
  // before the host and the scene it was made from.
  std::unique_ptr<ImportNode> node(host.Import().CreateNode());
  TransformController* prs = dynamic_cast<Node*>(node.get())->Transform();
  // The TCB controllers replace the ones the node was created with, so the key counts below are
  // read from tracks that start out empty.
  ASSERT_EQ(prs->SetPositionController(host.CreateInstance(CTRL_POSITION_CLASS_ID, TCB_POSITION_CLASS_ID)), 1);
  ASSERT_EQ(prs->SetRotationController(host.CreateInstance(CTRL_ROTATION_CLASS_ID, TCB_ROTATION_CLASS_ID)), 1);
  // Matrices apply left to right, so the translation is turned by the rotation that follows: the
  // position stored for this matrix is (cos 0.5, sin 0.5, 0), not (1, 0, 0).
  const Matrix3 first = TransMatrix({1.0f, 0.0f, 0.0f}) * RotateZMatrix(0.5f);
  const Matrix3 second = RotateXMatrix(-0.25f) * TransMatrix({0.0f, 5.0f, 0.0f});

  node->SetTransform(0, first);
  EXPECT_EQ(prs->Position()->NumKeys(), 0);
  EXPECT_EQ(prs->Rotation()->NumKeys(), 0);
  // Tick 1000 differs from the tick that was set, which shows that the transform became a
  // constant.
  test::ExpectNear(node->GetSceneNode()->GetWorldTransform(1000), first);

  AnimateOn();
  node->SetTransform(0, first);
  node->SetTransform(160, second);
  EXPECT_EQ(prs->Position()->NumKeys(), 2);
  EXPECT_EQ(prs->Rotation()->NumKeys(), 2);
  test::ExpectNear(node->GetSceneNode()->GetWorldTransform(160), second);
  // Reading tick 0 again after the key at 160 was written proves that the second key did not shift
  // or overwrite the first.
  test::ExpectNear(node->GetSceneNode()->GetWorldTransform(0), first);
}

TEST(ImportContext, FaultsGiveNoNodeOrCamera) {
  Scene scene;
  scene.Faults().nullCreateNode = true;
  scene.Faults().nullCreateCamera = true;
  // The context is built directly on the scene, without a host, because creating nodes and cameras
  // needs no active scene here.
  ImportContextImpl context(scene);
  EXPECT_EQ(context.CreateNode(), nullptr);
  EXPECT_EQ(context.CreateCameraObject(0), nullptr);
}

TEST(ImportContext, FaultsGiveTransformsWithoutSubControllers) {
  Scene scene;
  scene.Faults().noPositionController = true;
  scene.Faults().noRotationController = true;
  ImportContextImpl context(scene);
  std::unique_ptr<ImportNode> node(context.CreateNode());
  // Two of the three slots are empty, so code that walks a transform has to check each
  // sub-controller for null on its own.
  Controller* tm = node->GetSceneNode()->GetTransformController();
  EXPECT_EQ(tm->GetPositionController(), nullptr);
  EXPECT_EQ(tm->GetRotationController(), nullptr);
  EXPECT_NE(tm->GetScaleController(), nullptr);
  node->SetTransform(0, TransMatrix({1.0f, 2.0f, 3.0f})); // nothing to take it: no crash
  test::ExpectNear(node->GetSceneNode()->GetWorldTransform(0), Matrix3());
}

} // namespace
} // namespace runtime
