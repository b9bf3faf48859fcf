// The animation tree walk: visiting order, clients and sub-numbers, scope, stop and abort, and
// the union of key ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/scene/Camera.h"
#include "runtime/scene/KeyRange.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/TcbControllers.h"

namespace runtime {
namespace {

// Builds a track with one otherwise default key per time and returns it unowned, for a holder to
// take over. The times may come in any order, because keys are written by index and sorted at the
// end: {3200, 1600, 2000} becomes a track covering 1600 to 3200.
template <class Track>
Track* Keyed(std::initializer_list<TimeValue> times) {
  auto* track = new Track();
  KeyInterface* keys = track->GetKeyInterface();
  keys->SetNumKeys(static_cast<int>(times.size()));
  int i = 0;
  for (TimeValue t : times) {
    TcbKey k;
    k.time = t;
    keys->SetKey(i++, k);
  }
  keys->SortKeys();
  return track;
}

// Camera node A (position keys 160..480, field of view 320..640) with a child node B whose
// position keys cover 1600..3200.
struct Tree : ::testing::Test {
  void SetUp() override {
    a = scene.CreateNode(nullptr, "A");
    b = scene.CreateNode(a, "B");
    // The camera gets a field of view track but no target distance track, so the walk finds just
    // one sub-controller below it.
    camera = new Camera(&scene);
    a->AttachObject(camera);
    ASSERT_EQ(a->Transform()->SetPositionController(Keyed<TcbPositionController>({160, 480})), 1);
    ASSERT_EQ(camera->SetFovController(Keyed<TcbFloatController>({640, 320})), 1);
    ASSERT_EQ(b->Transform()->SetPositionController(Keyed<TcbPositionController>({3200, 1600, 2000})), 1);
  }
  Scene scene;
  Node* a = nullptr;
  Node* b = nullptr;
  Camera* camera = nullptr;
};

// Logs each visit before it picks the return code, so the object at which the walk stops or aborts
// is itself the last thing logged at that moment.
struct Recorder : AnimEnum {
  explicit Recorder(int scope) : AnimEnum(scope) {}
  int VisitAnimatable(Animatable* anim, Animatable* client, int sub) override {
    visits.push_back({anim, client, sub, Depth()});
    if (anim == stopAt) return ANIM_ENUM_STOP;
    if (anim == abortAt) return ANIM_ENUM_ABORT;
    return ANIM_ENUM_PROCEED;
  }
  struct Visit {
    Animatable* anim;
    Animatable* client;
    int sub;
    int depth;
    // Compares the four members, with objects matched by address, so the expected list pins down
    // order, client, number and depth at once.
    bool operator==(const Visit&) const = default;
  };
  std::vector<Visit> visits;
  Animatable* stopAt = nullptr;
  Animatable* abortAt = nullptr;
};

TEST_F(Tree, VisitsNodeTransformObjectThenChildrenWithClientsAndNumbers) {
  Recorder r(SCOPE_ALL);
  EXPECT_EQ(a->EnumAnimTree(&r, a, 0), ANIM_ENUM_PROCEED);
  TransformController* ta = a->Transform();
  TransformController* tb = b->Transform();
  // The client is the holder through which an object was reached. A node numbers its transform 0
  // and its object 1, a transform numbers position, rotation and scale 0 to 2, and a child node
  // arrives with its parent as client and number 0.
  const std::vector<Recorder::Visit> expected{
      {a, a, 0, 0},
      {ta, a, 0, 1},
      {ta->Position(), ta, 0, 2},
      {ta->Rotation(), ta, 1, 2},
      {ta->Scale(), ta, 2, 2},
      {camera, a, 1, 1},
      {camera->FovTrack(), camera, 0, 2},
      {b, a, 0, 1},
      {tb, b, 0, 2},
      {tb->Position(), tb, 0, 3},
      {tb->Rotation(), tb, 1, 3},
      {tb->Scale(), tb, 2, 3},
  };
  EXPECT_EQ(r.visits, expected);
  EXPECT_EQ(r.Depth(), 0) << "depth restored";
}

TEST_F(Tree, ScopeStopAndAbort) {
  Recorder subsOnly(SCOPE_SUBANIM);
  a->EnumAnimTree(&subsOnly, nullptr, 0);
  // Seven visits are A, its transform with three sub-controllers, the camera and its field of view
  // track; the five visits of B's branch fall away.
  EXPECT_EQ(subsOnly.visits.size(), 7u);

  Recorder childrenOnly(SCOPE_CHILDREN);
  a->EnumAnimTree(&childrenOnly, nullptr, 0);
  ASSERT_EQ(childrenOnly.visits.size(), 2u);
  EXPECT_EQ(childrenOnly.visits[1].anim, b);

  Recorder stop(SCOPE_ALL);
  stop.stopAt = a->Transform();
  a->EnumAnimTree(&stop, nullptr, 0);
  // Stop prunes only what lies below the stopped object: the walk goes on to the camera and to B,
  // so 9 of the 12 visits remain.
  EXPECT_EQ(stop.visits.size(), 12u - 3u) << "the transform's sub-controllers are skipped";

  Recorder abort(SCOPE_ALL);
  abort.abortAt = camera;
  EXPECT_EQ(a->EnumAnimTree(&abort, nullptr, 0), ANIM_ENUM_ABORT);
  EXPECT_EQ(abort.visits.back().anim, camera);
  // Abort ends the whole walk. The six visits are A, its transform, the three sub-controllers and
  // the camera; neither the camera's track nor B is reached.
  EXPECT_EQ(abort.visits.size(), 6u);
}

TEST_F(Tree, KeyRangeIsTheUnionOverTheTree) {
  EXPECT_EQ(KeyRange(*a), Interval(160, 3200));
  // Without children the union is 160..480 with 320..640. The full tree adds B's 1600..3200, and
  // the result is one interval that also spans the keyless gap from 640 to 1600.
  EXPECT_EQ(KeyRange(*a, SCOPE_SUBANIM), Interval(160, 640));
  EXPECT_EQ(KeyRange(*camera), Interval(320, 640));
  EXPECT_EQ(a->GetTimeRange(TIMERANGE_KEYS), Interval()) << "a node has no keys of its own";
}

TEST(KeyRange, EmptyForATreeWithoutKeys) {
  Scene scene;
  Node* n = scene.CreateNode(nullptr, "plain");
  n->AttachObject(new Camera(&scene));
  scene.CreateNode(n, "child");
  EXPECT_TRUE(KeyRange(*n).Empty());
  EXPECT_EQ(KeyRange(*n).Start(), TIME_NEGINFINITY);
}

TEST(EnumAnimTree, DeepHierarchyDoesNotRecurse) {
  Scene scene;
  Node* n = nullptr;
  // Each new node hangs below the previous one, which makes a single chain under the root. A walk
  // that used one stack frame per level could run out of stack here.
  for (int i = 0; i < 100000; ++i) n = scene.CreateNode(n, "");
  Recorder r(SCOPE_CHILDREN);
  scene.Root().EnumAnimTree(&r, nullptr, 0);
  // The root is visited too, at depth 0, hence one visit more than the nodes created and a last
  // depth of 100000.
  EXPECT_EQ(r.visits.size(), 100001u);
  EXPECT_EQ(r.visits.back().depth, 100000);
}

} // namespace
} // namespace runtime
