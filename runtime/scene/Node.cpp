#include "runtime/scene/Node.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/scene/ClassIds.h"
#include "runtime/scene/SceneGraph.h"

namespace runtime {

Node::Node(Scene* owner, bool isRoot) : scene(owner), root(isRoot), serial(NewNodeSerial()) {}

Node::~Node() {
  LeaveHolder(this);
  // The whole subtree is unlinked first and then deleted node by node, so that a deep hierarchy
  // does not recurse. Each node leaves a holder whose child list is already taken.
  std::vector<Node*> doomed;
  doomed.swap(children);
  for (std::size_t i = 0; i < doomed.size(); ++i) {
    Node* n = doomed[i];
    n->LeaveHolder(n);
    n->parent = nullptr;
    doomed.insert(doomed.end(), n->children.begin(), n->children.end());
    n->children.clear();
  }
  for (Node* n : doomed) delete n;
  Discard(object);
  Discard(transform);
}

SceneObject* Node::EvaluateObject(TimeValue t) {
  (void)t;
  return object;
}

namespace {

/// The nodes of one evaluation, from the node up: a few in place, a long chain on the heap.
class NodeChain {
public:
  void Push(Node* n) {
    if (count < kInPlace) {
      inPlace[count] = n;
    } else {
      spilled.push_back(n);
    }
    ++count;
  }
  std::size_t Size() const { return count; }
  Node* operator[](std::size_t i) const { return i < kInPlace ? inPlace[i] : spilled[i - kInPlace]; }

private:
  static constexpr std::size_t kInPlace = 128;
  std::array<Node*, kInPlace> inPlace; // only the first count are set
  std::vector<Node*> spilled;
  std::size_t count = 0;
};

} // namespace

Matrix3 Node::GetWorldTransform(TimeValue t) {
  const std::uint64_t revision = SceneRevision();
  RecentWorlds& recent = RecentWorlds::OfThisThread();
  // Up to the nearest node whose world transform is known, or to the top.
  NodeChain chain;
  Matrix3 world;
  bool known = false;
  bool still = true; // the top of the scene never moves
  for (Node* n = this; n != nullptr && !n->root; n = n->parent) {
    if (n->stillWorld.Find(revision, world)) {
      known = true;
      break;
    }
    if (recent.Find(n->serial, revision, t, world)) {
      known = true;
      still = false;
      break;
    }
    chain.Push(n);
  }
  // Then down again, each node's transform times its parent's, each kept on the way.
  for (std::size_t i = chain.Size(); i-- > 0;) {
    Node* n = chain[i];
    const Matrix3 local = n->LocalTransform(t);
    world = known || i + 1 < chain.Size() ? local * world : local;
    still = still && n->LocalIsConstant();
    if (still) {
      n->stillWorld.Store(revision, world);
    } else {
      recent.Store(n->serial, revision, t, world);
    }
  }
  return world;
}

Matrix3 Node::LocalTransform(TimeValue t) { return transform != nullptr ? transform->Evaluate(t) : Matrix3(); }

Class_ID Node::GetClassId() { return NODE_CLASS_ID; }

Animatable* Node::SubAnim(int i) {
  if (i == 0) return transform;
  if (i == 1) return object;
  return nullptr;
}

void* Node::GetInterface(ULONG id) {
  if (id != I_CONCURRENTSAMPLING || (scene != nullptr && scene->Faults().noConcurrentSampling)) return nullptr;
  return static_cast<ConcurrentSampling*>(&sampling);
}

void Node::DeleteThis() {
  if (!root) delete this;
}

void Node::AttachObject(SceneObject* obj) {
  if (obj == object) return;
  auto* link = dynamic_cast<Holdable*>(obj);
  if (link == nullptr) return;
  Discard(object);
  link->MoveTo(this, obj);
  object = obj;
}

void Node::SetTransform(TimeValue t, const Matrix3& tm) {
  if (transform != nullptr) transform->SetValue(t, tm, scene != nullptr && scene->IsAnimating());
}

Node* Node::Parent() const { return parent != nullptr && !parent->root ? parent : nullptr; }

bool Node::InScene() const {
  const Node* n = this;
  while (n->parent != nullptr) n = n->parent;
  return n->root;
}

int Node::SetTransformController(Controller* c) {
  auto* typed = c != nullptr && c->GetSuperClassId() == CTRL_MATRIX3_CLASS_ID ? dynamic_cast<TransformController*>(c) : nullptr;
  if (typed == nullptr) return 0;
  if (typed == transform) return 1;
  Discard(transform);
  typed->MoveTo(this, typed);
  if (scene != nullptr) typed->SetFaults(&scene->Faults());
  transform = typed;
  NoteSceneChange();
  return 1;
}

void Node::AddChild(Node* child) {
  child->MoveTo(this, child);
  child->parent = this;
  children.push_back(child);
  NoteSceneChange();
}

void Node::Release(Animatable* child) {
  if (child == object) object = nullptr;
  if (child == transform) transform = nullptr;
  const auto it = std::find(children.begin(), children.end(), child);
  if (it != children.end()) {
    (*it)->parent = nullptr;
    children.erase(it);
  }
  NoteSceneChange();
}

} // namespace runtime
