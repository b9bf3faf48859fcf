#pragma once
// The scene: a root node whose descendants are the scene's nodes, the frame rate, the animation
// range, the current time and animate mode. The scene owns every node below its root (and so
// every object and controller they hold).
//
// Scene order is depth first, a node before its children, children in the order they were
// added. The root itself is not part of it.
#include <memory>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "base/Time.h"
#include "host/geometry/Interval.h"
#include "runtime/scene/Faults.h"
#include "runtime/scene/Node.h"

namespace runtime {

class Scene {
public:
  /// An empty scene: 30 frames a second (160 ticks a frame), range frames 0 to 100, time 0,
  /// animate mode off.
  Scene();
  /// Discards every node; a scene that is active stops being so.
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Node& Root() { return root; }
  /// A new node named name, last child of parent (a node of this scene, in it or detached; null:
  /// a top-level node); null when parent belongs to another scene. Its parent owns it. Its transform controller has constant sampled sub-controllers
  /// (identity), except as the faults say.
  Node* CreateNode(Node* parent = nullptr, std::string_view name = {});
  /// A new node of this scene that is not yet in it: the caller owns it until AddNode.
  std::unique_ptr<Node> NewDetachedNode(std::string_view name = {});
  /// Makes a detached node of this scene the last child of parent (null: top level; not the node
  /// itself or one of its descendants); the parent owns it from then on.
  base::Status AddNode(Node* node, Node* parent = nullptr);

  /// Calls visit(Node&) for each node in scene order while it returns true; false when visit
  /// stopped the walk. visit must not add or remove nodes.
  template <class Visit>
  bool ForEachNode(Visit&& visit);
  /// The nodes in scene order.
  std::vector<Node*> Nodes();
  /// The first node in scene order with that name, or null.
  Node* FindNode(std::string_view name);

  int FrameRate() const { return frameRate; }
  /// fps must be a whole number that divides 4800 (ticks a second).
  base::Status SetFrameRate(int fps);
  int TicksPerFrame() const;
  Interval AnimRange() const { return animRange; }
  /// The range must not be empty and its start must not lie after its end.
  base::Status SetAnimRange(const Interval& range);
  TimeValue CurrentTime() const { return currentTime; }
  void SetCurrentTime(TimeValue t) { currentTime = t; }

  bool IsAnimating() const { return animating; }
  void AnimateOn() { animating = true; }
  void AnimateOff() { animating = false; }
  /// Saves the animate mode and switches it off; ResumeAnimate restores the last saved mode.
  /// They nest; a ResumeAnimate without a SuspendAnimate does nothing.
  void SuspendAnimate();
  void ResumeAnimate();
  /// Number of SuspendAnimate calls not yet resumed.
  int SuspendDepth() const { return static_cast<int>(savedModes.size()); }

  SceneFaults& Faults() { return faults; }

private:
  Node* MakeNode(std::string_view name);

  Node root;
  SceneFaults faults;
  int frameRate = base::kDefaultFramesPerSecond;
  Interval animRange{base::kDefaultFirstFrame * (base::kTicksPerSecond / base::kDefaultFramesPerSecond),
                     base::kDefaultLastFrame * (base::kTicksPerSecond / base::kDefaultFramesPerSecond)};
  TimeValue currentTime = 0;
  bool animating = false;
  std::vector<bool> savedModes;
};

template <class Visit>
bool Scene::ForEachNode(Visit&& visit) {
  // An explicit stack of (node, next child index) keeps deep hierarchies off the call stack.
  std::vector<std::pair<Node*, int>> stack;
  stack.emplace_back(&root, 0);
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->ChildCount()) {
      stack.pop_back();
      continue;
    }
    Node* child = node->Child(next++);
    if (!visit(*child)) return false;
    stack.emplace_back(child, 0);
  }
  return true;
}

} // namespace runtime
