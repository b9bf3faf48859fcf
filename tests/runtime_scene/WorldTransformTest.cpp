// World transforms through the nodes' caches: the same bits as an evaluation from the top down
// whatever is cached, every kind of change seen, evaluation on several threads, chains a million
// deep, and node paths.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/scene/KeyRange.h"
#include "runtime/scene/NodePath.h"
#include "runtime/scene/SampledControllers.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/TcbControllers.h"
#include "tests/runtime_scene/Expect.h"

namespace runtime {
namespace {

using test::AxisAngle;

/// The world transform from the nodes' local transforms alone, from the top down.
Matrix3 Uncached(Node& node, TimeValue t) {
  std::vector<Node*> chain;
  for (Node* n = &node; n != nullptr; n = n->Parent()) chain.push_back(n);
  Matrix3 world = chain.back()->LocalTransform(t);
  for (std::size_t i = chain.size() - 1; i-- > 0;) world = chain[i]->LocalTransform(t) * world;
  return world;
}

bool SameBits(const Matrix3& a, const Matrix3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Matrix3 Placed(const Point3& p, const Quat& q, const Point3& s) { return ComposeTransform(p, q, s); }

SampledPositionController* LinearPositions(std::initializer_list<std::pair<TimeValue, Point3>> keys) {
  auto* track = new SampledPositionController(Interpolation::Linear);
  for (const auto& [t, p] : keys) EXPECT_TRUE(track->AppendKey(t, p));
  return track;
}

TcbRotationController* TcbTurns(std::initializer_list<std::pair<TimeValue, float>> keys) {
  auto* track = new TcbRotationController();
  KeyInterface* k = track->GetKeyInterface();
  k->SetNumKeys(static_cast<int>(keys.size()));
  int i = 0;
  for (const auto& [t, angle] : keys) {
    TcbKey key;
    key.time = t;
    key.rotation = AngAxis(Normalize(Point3(0.3f, 1.0f, 0.2f)), angle);
    k->SetKey(i++, key);
  }
  return track;
}

// Rig, Mount and Boom (a TCB track without keys) never move; Arm turns and Camera moves below
// them. Nothing is an identity and nothing rounds exactly, so that any other order of products
// shows in the bits.
struct Rig : ::testing::Test {
  void SetUp() override {
    rig = scene.CreateNode(nullptr, "Rig");
    mount = scene.CreateNode(rig, "Mount");
    boom = scene.CreateNode(mount, "Boom");
    arm = scene.CreateNode(boom, "Arm");
    camera = scene.CreateNode(arm, "Camera");
    rig->SetTransform(0, Placed({1.1f, -2.3f, 0.7f}, AxisAngle(Normalize(Point3(1.0f, 0.2f, 0.1f)), 0.7f), {1.3f, 1.3f, 0.9f}));
    mount->SetTransform(0, Placed({-7.7f, 0.1f, 3.3f}, AxisAngle(Normalize(Point3(0.1f, 0.1f, 1.0f)), 2.1f), {0.7f, 1.1f, 1.1f}));
    ASSERT_EQ(boom->Transform()->SetPositionController(new TcbPositionController({0.9f, 0.3f, 0.1f})), 1);
    arm->SetTransform(0, Placed({0.3f, 4.1f, -1.9f}, Quat(), {1.0f, 1.0f, 1.0f}));
    ASSERT_EQ(arm->Transform()->SetRotationController(TcbTurns({{0, 0.1f}, {800, 0.9f}, {2400, -0.4f}})), 1);
    ASSERT_EQ(camera->Transform()->SetPositionController(LinearPositions({{0, {1.0f, 2.0f, 3.0f}}, {4800, {-3.0f, 5.5f, 0.25f}}})), 1);
  }

  /// Every node's world transform, through the caches, against the uncached evaluation.
  void ExpectEveryNodeMatches(std::initializer_list<TimeValue> times) {
    for (TimeValue t : times) {
      for (Node* n : {camera, boom, mount, arm, rig}) {
        EXPECT_TRUE(SameBits(n->GetWorldTransform(t), Uncached(*n, t))) << n->Name() << " at " << t;
      }
    }
  }

  Scene scene;
  Node* rig = nullptr;
  Node* arm = nullptr;
  Node* mount = nullptr;
  Node* boom = nullptr;
  Node* camera = nullptr;
};

TEST_F(Rig, SameBitsWhateverIsCached) {
  struct Query {
    Node* Rig::*node;
    TimeValue t;
  };
  // Leaf first and top first, one time repeated, times going back, a time between keys.
  const std::vector<std::vector<Query>> orders = {
      {{&Rig::camera, 0}, {&Rig::camera, 160}, {&Rig::camera, 160}, {&Rig::arm, 160}, {&Rig::rig, 3}},
      {{&Rig::rig, 160}, {&Rig::mount, 160}, {&Rig::camera, 160}, {&Rig::arm, 999}, {&Rig::camera, 999}},
      {{&Rig::camera, 4800}, {&Rig::camera, 37}, {&Rig::mount, 4800}, {&Rig::camera, 4800}, {&Rig::boom, -50}},
  };
  for (std::size_t o = 0; o < orders.size(); ++o) {
    NoteSceneChange(); // nothing cached from the order before
    for (const Query& q : orders[o]) {
      Node* n = this->*q.node;
      EXPECT_TRUE(SameBits(n->GetWorldTransform(q.t), Uncached(*n, q.t))) << "order " << o << ": " << n->Name();
    }
  }
}

// Each change of something a world transform depends on, made after every node's transform was
// cached at the times looked at again afterwards.
struct Change {
  const char* label;
  std::function<void(Rig&)> apply;
};

class RigChange : public Rig, public ::testing::WithParamInterface<Change> {};

TEST_P(RigChange, IsSeenByTheNextEvaluation) {
  ExpectEveryNodeMatches({0, 1000});
  const Matrix3 before = camera->GetWorldTransform(1000);
  GetParam().apply(*this);
  // The time last cached first, so that an entry the change should have dropped would be found.
  ExpectEveryNodeMatches({1000, 0, 160});
  EXPECT_FALSE(SameBits(camera->GetWorldTransform(1000), before)) << "the change moves the camera";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RigChange,
    ::testing::Values(
        Change{"StaticConstantSet",
               [](Rig& r) { r.mount->SetTransform(0, Placed({5.0f, 1.0f, 2.0f}, Quat(), {1.0f, 1.0f, 1.0f})); }},
        Change{"MovingConstantOffset",
               [](Rig& r) { r.camera->SetTransform(1000, Placed({5.0f, 1.0f, 2.0f}, Quat(), {1.0f, 1.0f, 1.0f})); }},
        Change{"KeysThroughTheKeyInterfaceOfAStaticTrack",
               [](Rig& r) {
                 KeyInterface* keys = r.boom->Transform()->GetPositionController()->GetKeyInterface();
                 keys->SetNumKeys(2);
                 TcbKey k;
                 k.point = Point3(4.0f, 0.0f, 0.0f);
                 keys->SetKey(0, k);
                 k.time = 1600;
                 k.point = Point3(0.0f, 9.0f, 0.0f);
                 keys->SetKey(1, k);
               }},
        Change{"OneKeyOfAMovingTrack",
               [](Rig& r) {
                 KeyInterface* keys = r.arm->Transform()->GetRotationController()->GetKeyInterface();
                 TcbKey k;
                 keys->GetKey(0, &k);
                 k.rotation.angle = 1.2f;
                 keys->SetKey(0, k);
               }},
        Change{"SampledKeysReplaced",
               [](Rig& r) {
                 auto* track = static_cast<SampledPositionController*>(r.camera->Transform()->Position());
                 const TimeValue times[] = {0, 2000};
                 const Point3 values[] = {{8.0f, 8.0f, 8.0f}, {9.0f, 1.0f, 0.0f}};
                 ASSERT_TRUE(track->SetKeys(times, values));
               }},
        Change{"KeyAppendedToAOneKeyTrack",
               [](Rig& r) {
                 auto* scale = static_cast<SampledScaleController*>(r.rig->Transform()->Scale());
                 ASSERT_TRUE(scale->AppendKey(0, {1.3f, 1.3f, 0.9f}));
                 ASSERT_TRUE(scale->AppendKey(800, {2.0f, 1.0f, 1.0f}));
               }},
        Change{"KeyMadeInAnimateMode",
               [](Rig& r) {
                 r.scene.AnimateOn();
                 r.rig->SetTransform(160, Placed({0.0f, 0.0f, 9.0f}, Quat(), {1.0f, 1.0f, 1.0f}));
               }},
        Change{"SubControllerReplaced",
               [](Rig& r) {
                 ASSERT_EQ(r.mount->Transform()->SetRotationController(new SampledRotationController(
                               Interpolation::Linear, AxisAngle(Point3(0.0f, 1.0f, 0.0f), 0.3f))),
                           1);
               }},
        Change{"SubControllerDeleted", [](Rig& r) { r.arm->Transform()->GetRotationController()->DeleteThis(); }},
        Change{"StaticSubControllerDeleted",
               [](Rig& r) { r.boom->Transform()->GetPositionController()->DeleteThis(); }},
        Change{"TransformControllerReplaced",
               [](Rig& r) { ASSERT_EQ(r.rig->SetTransformController(new TransformController()), 1); }},
        Change{"MovedUnderAnotherParent",
               [](Rig& r) {
                 r.arm->MoveTo(nullptr, r.arm);
                 ASSERT_TRUE(r.scene.AddNode(r.arm, r.mount));
               }}),
    [](const auto& info) { return std::string(info.param.label); });

// The camera sampler's pattern: one evaluation first, then the frames in ranges on several
// threads; and without that first evaluation, so that the threads meet filling the entries of the
// still ancestors (the controllers were evaluated once already, as their rule asks). The results
// are the uncached ones; under ThreadSanitizer there is no race.
TEST_F(Rig, EvaluationsOnSeveralThreadsAgree) {
  constexpr int kFrames = 2000;
  constexpr int kThreads = 8;
  std::vector<Matrix3> expected;
  for (int f = 0; f < kFrames; ++f) expected.push_back(Uncached(*camera, f * 3));
  for (const bool firstAlone : {true, false}) {
    SCOPED_TRACE(firstAlone ? "one evaluation first" : "all at once");
    NoteSceneChange();
    if (firstAlone) (void)camera->GetWorldTransform(0);
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int w = 0; w < kThreads; ++w) {
      threads.emplace_back([&, w] {
        // Each thread walks all frames from its own start, so that threads meet on the same times.
        for (int i = 0; i < kFrames; ++i) {
          const int f = (i + w * 97) % kFrames;
          Node* n = (i % 5 == 0) ? arm : camera;
          const Matrix3 got = n->GetWorldTransform(f * 3);
          if (n == camera && !SameBits(got, expected[static_cast<std::size_t>(f)])) ++wrong[static_cast<std::size_t>(w)];
        }
      });
    }
    for (std::thread& t : threads) t.join();
    for (int w = 0; w < kThreads; ++w) EXPECT_EQ(wrong[static_cast<std::size_t>(w)], 0) << "thread " << w;
  }
}

// A million nodes, each one below the last: a chain of ancestors walked, named, enumerated and
// destroyed without recursion, the first evaluation linear and the later ones at the cost of the
// moving leaf.
TEST(DeepChain, AMillionDeep) {
  constexpr int kDepth = 1'000'000;
  auto scene = std::make_unique<Scene>();
  // Only a scale track per node, to keep the chain's memory down.
  scene->Faults().noPositionController = true;
  scene->Faults().noRotationController = true;
  Node* n = nullptr;
  for (int i = 0; i < kDepth; ++i) n = scene->CreateNode(n, i % 2 == 0 ? "a" : "bc");
  Node* leaf = n;
  scene->Faults().noPositionController = false;
  Node* moving = scene->CreateNode(leaf, "moving");
  ASSERT_EQ(moving->Transform()->SetPositionController(LinearPositions({{0, {0.0f, 0.0f, 0.0f}}, {100, {0.0f, 0.0f, 100.0f}}})), 1);

  const std::string path = NodePath(*moving);
  EXPECT_EQ(path.size(), (kDepth / 2) * 3 + (kDepth - 1) + std::string("/moving").size());
  EXPECT_EQ(path.substr(0, 9), "a/bc/a/bc");
  EXPECT_EQ(path.substr(path.size() - 12), "/a/bc/moving");

  for (TimeValue t : {0, 50, 100}) {
    const Matrix3 world = moving->GetWorldTransform(t);
    EXPECT_EQ(world.GetTrans(), Point3(0.0f, 0.0f, static_cast<float>(t)));
    EXPECT_EQ(world.GetRow(0), Point3(1.0f, 0.0f, 0.0f));
  }

  struct Counter : AnimEnum {
    Counter() : AnimEnum(SCOPE_ALL) {}
    int VisitAnimatable(Animatable*, Animatable*, int) override {
      ++visits;
      return ANIM_ENUM_PROCEED;
    }
    long long visits = 0;
  } counter;
  scene->Root().EnumAnimTree(&counter, nullptr, 0);
  // The root with its nodes, each node with its transform controller and scale track, and the
  // moving node's position track.
  EXPECT_EQ(counter.visits, 1 + 3LL * (kDepth + 1) + 1);
  EXPECT_EQ(KeyRange(scene->Root()).End(), 100);
  scene.reset();
}

TEST(NodePathTest, NamesFromTheTopDown) {
  Scene scene;
  Node* rig = scene.CreateNode(nullptr, "Rig");
  Node* camera = scene.CreateNode(rig, "Camera01");
  Node* unnamed = scene.CreateNode(camera, "");
  Node* slashed = scene.CreateNode(unnamed, "a/b");
  std::unique_ptr<Node> detached = scene.NewDetachedNode("Loose");
  Node* below = scene.CreateNode(detached.get(), "Below");
  struct Case {
    Node* node;
    const char* path;
  };
  for (const Case& c : {Case{rig, "Rig"}, Case{camera, "Rig/Camera01"}, Case{unnamed, "Rig/Camera01/"},
                        Case{slashed, "Rig/Camera01//a/b"}, Case{detached.get(), "Loose"},
                        Case{below, "Loose/Below"}}) {
    EXPECT_EQ(NodePath(*c.node), c.path);
  }
}

} // namespace
} // namespace runtime
