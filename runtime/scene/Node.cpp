#include "runtime/scene/Node.h"

#include <algorithm>

#include "runtime/scene/ClassIds.h"
#include "runtime/scene/Scene.h"

namespace runtime {

Node::Node(Scene* owner, bool isRoot) : scene(owner), root(isRoot) {}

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

Matrix3 Node::GetWorldTransform(TimeValue t) {
  Matrix3 world = LocalTransform(t);
  for (Node* up = parent; up != nullptr && !up->root; up = up->parent) world = world * up->LocalTransform(t);
  return world;
}

Matrix3 Node::LocalTransform(TimeValue t) { return transform != nullptr ? transform->Evaluate(t) : Matrix3(); }

Class_ID Node::GetClassId() { return NODE_CLASS_ID; }

Animatable* Node::SubAnim(int i) {
  if (i == 0) return transform;
  if (i == 1) return object;
  return nullptr;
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
  return 1;
}

void Node::AddChild(Node* child) {
  child->MoveTo(this, child);
  child->parent = this;
  children.push_back(child);
}

void Node::Release(Animatable* child) {
  if (child == object) object = nullptr;
  if (child == transform) transform = nullptr;
  const auto it = std::find(children.begin(), children.end(), child);
  if (it != children.end()) {
    (*it)->parent = nullptr;
    children.erase(it);
  }
}

} // namespace runtime
