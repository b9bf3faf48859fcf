// Who owns what: holders discard what they replace or hold, discarded parts leave their holder,
// and an import's failure paths neither leak nor free twice. Every test counts the blocks it
// leaves allocated, so a leak fails it in any build; under AddressSanitizer a double free or a
// use after free fails it too.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/scene/Camera.h"
#include "runtime/scene/PlainObject.h"
#include "runtime/scene/SampledControllers.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/SceneHost.h"
#include "runtime/scene/TcbControllers.h"
#include "tests/runtime_scene/LiveAllocations.h"

namespace runtime {
namespace {

// The import's failure path: the camera is discarded, then the node that still holds it is
// deleted, with tracks installed on both.
TEST(Ownership, ImportFailurePathDiscardsCameraThenNode) {
  // The scene and host live inside the lambda so that they are destroyed before the blocks are
  // counted. A failing ASSERT returns only from the lambda.
  testing::ExpectNoLeak([] {
    Scene scene;
    SceneHost host(scene);
    CameraObject* cam = host.Import().CreateCameraObject(0);
    ImportNode* node = host.Import().CreateNode();
    node->AttachObject(cam);
    Controller* tm = node->GetSceneNode()->GetTransformController();
    ASSERT_EQ(tm->SetPositionController(host.CreateInstance(CTRL_POSITION_CLASS_ID, TCB_POSITION_CLASS_ID)), 1);
    ASSERT_EQ(cam->SetFovController(host.CreateInstance(CTRL_FLOAT_CLASS_ID, TCB_FLOAT_CLASS_ID)), 1);

    // Discarding the camera also discards its field of view track and clears the node's pointer to
    // it, so the delete of the node below cannot release the camera a second time.
    cam->DeleteThis();
    EXPECT_EQ(node->GetSceneNode()->EvaluateObject(0), nullptr) << "the node let go of the camera";
    // The node was never added to the scene, so it is the caller's to delete; its transform and
    // the installed position controller go with it.
    delete node;
    EXPECT_TRUE(scene.Nodes().empty());
  });
}

TEST(Ownership, NodeNotYetInTheSceneDiscardsItsCameraAndControllers) {
  testing::ExpectNoLeak([] {
    Scene scene;
    ImportContextImpl context(scene);
    ImportNode* node = context.CreateNode();
    auto* cam = context.CreateCameraObject(0);
    cam->SetFovController(new TcbFloatController());
    node->AttachObject(cam);
    // This one delete has to release the node, the attached camera and the camera's track, because
    // each was handed to its holder.
    delete node;
  });
}

TEST(Ownership, CameraNeverAttachedIsDeletedByItsCaller) {
  testing::ExpectNoLeak([] {
    Scene scene;
    scene.Faults().nullCreateNode = true;
    ImportContextImpl context(scene);
    CameraObject* cam = context.CreateCameraObject(0);
    ASSERT_EQ(context.CreateNode(), nullptr);
    // No node ever took the camera, so nothing else would release it, neither the context nor the
    // scene.
    delete cam;
  });
}

TEST(Ownership, SettersTakeTheRightKindAndDiscardWhatTheyReplace) {
  testing::ExpectNoLeak([] {
    TransformController prs;
    auto* position = new TcbPositionController();
    auto* rotation = new TcbRotationController();
    // A refused controller stays with the caller and the slot keeps its content. Null is refused
    // as well, so a setter cannot be used to empty a slot.
    EXPECT_EQ(prs.SetPositionController(rotation), 0);
    EXPECT_EQ(prs.SetScaleController(position), 0);
    EXPECT_EQ(prs.SetRotationController(nullptr), 0);
    EXPECT_EQ(prs.SetPositionController(position), 1); // the sampled one it had is discarded
    // Setting the held controller again has to be recognised, because discarding the old one first
    // would free the very controller being installed.
    EXPECT_EQ(prs.SetPositionController(position), 1) << "the same one again changes nothing";
    EXPECT_EQ(prs.GetPositionController(), position);
    EXPECT_EQ(position->GetHolder(), &prs);
    EXPECT_EQ(rotation->GetHolder(), nullptr);
    rotation->DeleteThis(); // refused, so still ours

    TransformController other;
    // A controller has at most one holder: the new one takes it and the old slot becomes null, so
    // only one of the two transforms releases it at the end.
    EXPECT_EQ(other.SetPositionController(position), 1);
    EXPECT_EQ(prs.GetPositionController(), nullptr) << "moved, not shared";

    // Discarding a controller that is still held empties the holder's slot, which keeps the
    // holder's destructor from releasing it again.
    other.GetScaleController()->DeleteThis();
    EXPECT_EQ(other.GetScaleController(), nullptr);
  });
}

TEST(Ownership, RefusingFaultLeavesTheControllerWithTheCaller) {
  testing::ExpectNoLeak([] {
    Scene scene;
    // The fault is set before the node is created. The controller offered below is of the right
    // kind, so its refusal comes from the fault alone and the caller still has to discard it.
    scene.Faults().refuseSubControllers = true;
    Node* node = scene.CreateNode(nullptr, "n");
    auto* position = new TcbPositionController();
    EXPECT_EQ(node->Transform()->SetPositionController(position), 0);
    EXPECT_EQ(position->GetHolder(), nullptr);
    position->DeleteThis();
  });
}

TEST(Ownership, DiscardedNodesLeaveTheirParentWithTheirSubtree) {
  testing::ExpectNoLeak([] {
    Scene scene;
    Node* a = scene.CreateNode(nullptr, "a");
    Node* b = scene.CreateNode(a, "b");
    b->AttachObject(new PlainObject(GEOMOBJECT_CLASS_ID));
    scene.CreateNode(b, "c")->AttachObject(new Camera(&scene));
    // Takes the whole branch along: b with its plain object, and c with its camera. Only a
    // remains, and its child list no longer mentions b.
    b->DeleteThis();
    EXPECT_EQ(scene.Nodes().size(), 1u);
    EXPECT_EQ(a->ChildCount(), 0);
    scene.Root().DeleteThis(); // the root stays
    EXPECT_EQ(scene.Nodes().size(), 1u);
  });
}

TEST(Ownership, AttachingMovesObjectsAndDiscardsTheOldOne) {
  testing::ExpectNoLeak([] {
    Scene scene;
    Node* a = scene.CreateNode(nullptr, "a");
    Node* b = scene.CreateNode(nullptr, "b");
    auto* cam = new Camera(&scene);
    a->AttachObject(new PlainObject(HELPER_CLASS_ID));
    // Attaching the camera discards the helper object that a held. Attaching it to b on the next
    // line moves it out of a, so it has one holder when the scene is destroyed.
    a->AttachObject(cam);
    b->AttachObject(cam);
    EXPECT_EQ(a->Object(), nullptr);
    EXPECT_EQ(b->Object(), cam);
  });
}

TEST(Ownership, AddNodeRefusesNodesItCannotTake) {
  testing::ExpectNoLeak([] {
    Scene scene, other;
    // The node comes from another scene and is refused, so the smart pointer keeps owning it. It
    // is declared after both scenes and thus destroyed before the one that made it.
    std::unique_ptr<Node> foreign = other.NewDetachedNode("x");
    EXPECT_FALSE(scene.AddNode(foreign.get()));
    std::unique_ptr<Node> detached = scene.NewDetachedNode("d");
    // A node can be created below a detached parent. It joins the scene together with that parent,
    // which is why the count at the end is 2.
    Node* below = scene.CreateNode(detached.get(), "below");
    EXPECT_FALSE(scene.AddNode(detached.get(), below)) << "a node cannot hang below itself";
    ASSERT_TRUE(scene.AddNode(detached.get()));
    // Ownership is given up only after AddNode has succeeded; until then the smart pointer would
    // still delete the node if the assertion failed.
    Node* joined = detached.release();
    EXPECT_FALSE(scene.AddNode(joined)) << "already placed";
    EXPECT_EQ(scene.Nodes().size(), 2u);
  });
}

TEST(Ownership, DeepHierarchiesAreDeletedWithoutRecursion) {
  testing::ExpectNoLeak([] {
    // The scene is on the heap so that reset destroys the chain of 200000 nodes at a chosen point.
    // A destructor that recursed once per level could exhaust the stack.
    auto scene = std::make_unique<Scene>();
    Node* n = nullptr;
    for (int i = 0; i < 200000; ++i) n = scene->CreateNode(n, "");
    scene.reset();
  });
}

} // namespace
} // namespace runtime
