/*
 * Builds and edits a tree of nodes below a root held by value, and keeps the frame rate, animation
 * range and animate mode. CreateNode and NewDetachedNode both go through MakeNode, so a node has
 * its transform controller before it is linked; AddNode links a detached one later. Listing and
 * name search share the ForEachNode walk.
 */
#include "runtime/scene/SceneGraph.h"

#include <string>

#include "base/Time.h"
#include "runtime/scene/ActiveScene.h"
#include "runtime/scene/ClassIds.h"
#include "runtime/scene/SampledControllers.h"

namespace runtime {

Scene::Scene() : root(this, true) { root.SetName(std::string_view("Scene Root")); }

Scene::~Scene() {
  // Runs before the members are destroyed, so the active pointer is cleared while the nodes still
  // exist; another active scene is left alone.
  if (ActiveScene() == this) SetActiveScene(nullptr);
}

Node* Scene::MakeNode(std::string_view name) {
  auto* node = new Node(this, false);
  node->SetName(name);
  auto* prs = new TransformController(faults.noPositionController ? nullptr : new SampledPositionController(),
                                      faults.noRotationController ? nullptr : new SampledRotationController(),
                                      new SampledScaleController());
  node->SetTransformController(prs);
  return node;
}

Node* Scene::CreateNode(Node* parent, std::string_view name) {
  Node* under = parent != nullptr ? parent : &root;
  // Checked before MakeNode, so a refused call allocates nothing.
  if (under->GetScene() != this) return nullptr;
  Node* node = MakeNode(name);
  under->AddChild(node);
  return node;
}

std::unique_ptr<Node> Scene::NewDetachedNode(std::string_view name) { return std::unique_ptr<Node>(MakeNode(name)); }

base::Status Scene::AddNode(Node* node, Node* parent) {
  if (node == nullptr) return base::Error("AddNode: no node given");
  const std::string what = "AddNode: node '" + node->Name() + "'";
  if (node->GetScene() != this) return base::Error(what + " belongs to another scene");
  if (node->IsRoot() || node->GetHolder() != nullptr) return base::Error(what + " already has a parent");
  Node* under = parent != nullptr ? parent : &root;
  if (under->GetScene() != this) return base::Error(what + ": parent '" + under->Name() + "' belongs to another scene");
  // A detached node can already have children, so the walk starts at the new parent itself and
  // climbs; meeting node there would close a loop.
  for (const Node* up = under; up != nullptr; up = up->Parent()) {
    if (up == node) return base::Error(what + " would become its own descendant");
  }
  under->AddChild(node);
  return {};
}

std::vector<Node*> Scene::Nodes() {
  std::vector<Node*> nodes;
  ForEachNode([&nodes](Node& n) {
    nodes.push_back(&n);
    return true;
  });
  return nodes;
}

Node* Scene::FindNode(std::string_view name) {
  Node* found = nullptr;
  ForEachNode([&](Node& n) {
    // Returning false after the first match ends the walk, so later duplicates are not looked at.
    if (n.Name() == name) found = &n;
    return found == nullptr;
  });
  return found;
}

base::Status Scene::SetFrameRate(int fps) {
  // Keeps TicksPerFrame exact: 4800 / 30 gives 160, while 7 leaves a remainder of 5 and is
  // refused. Testing fps <= 0 first avoids a division by zero.
  if (fps <= 0 || base::kTicksPerSecond % fps != 0) {
    return base::Error("frame rate " + std::to_string(fps) + " does not divide " + std::to_string(base::kTicksPerSecond) +
                         " ticks a second");
  }
  frameRate = fps;
  return {};
}

int Scene::TicksPerFrame() const { return base::kTicksPerSecond / frameRate; }

base::Status Scene::SetAnimRange(const Interval& range) {
  if (range.Empty() || range.Start() > range.End()) {
    return base::Error("animation range " + std::to_string(range.Start()) + " to " + std::to_string(range.End()) +
                         " is empty or reversed");
  }
  animRange = range;
  return {};
}

void Scene::SuspendAnimate() {
  savedModes.push_back(animating);
  animating = false;
}

void Scene::ResumeAnimate() {
  if (savedModes.empty()) return;
  // Overwrites any mode set since the matching suspend. Two suspends from on save true, then
  // false; the resumes restore off, then on.
  animating = savedModes.back();
  savedModes.pop_back();
}

} // namespace runtime
