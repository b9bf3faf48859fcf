#pragma once
// A scene node: name, hidden flag, attached object, transform controller, children in order.
// A node owns its object, its transform controller and its children (Ownership.h). It is also
// the ImportNode of an import: before it joins a scene the importer owns it, and deleting it
// then discards everything it holds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/sdk/Scene.h"
#include "runtime/scene/NodeSampling.h"
#include "runtime/scene/Ownership.h"
#include "runtime/scene/TransformController.h"
#include "runtime/scene/WorldCache.h"

namespace runtime {

class Scene;

class Node final : public SceneNode, public ImportNode, public Holdable, public Holder {
public:
  /// Leaves its parent and discards its children, object and transform controller.
  ~Node() override;

  // SceneNode
  /// The attached object (hidden nodes too); there are no modifiers to evaluate.
  SceneObject* EvaluateObject(TimeValue t) override;
  const char* GetName() override { return name.c_str(); }
  /// LocalTransform(t) times the parent's world transform (computed in that order from the top
  /// down, so that a kept transform of an ancestor gives the same bits as its evaluation). Costs
  /// the nodes up to the nearest ancestor that never moves, or whose transform at t this thread
  /// evaluated last (WorldCache.h); may run on several threads at once under the controllers' rule.
  Matrix3 GetWorldTransform(TimeValue t) override;
  Controller* GetTransformController() override { return transform; }

  // Animatable
  SClass_ID GetSuperClassId() override { return NODE_SUPERCLASS_ID; }
  Class_ID GetClassId() override;
  /// Sub-animatables: 0 transform controller, 1 object (null when absent).
  int NumSubs() override { return 2; }
  Animatable* SubAnim(int i) override;
  int NumChildren() override { return static_cast<int>(children.size()); }
  Animatable* ChildAnim(int i) override { return Child(i); }
  /// I_CONCURRENTSAMPLING: the node may be sampled on the worker threads (NodeSampling.h).
  void* GetInterface(ULONG id) override;
  /// Discards the node and its subtree. The scene root is not discarded.
  void DeleteThis() override;

  // ImportNode
  /// Takes obj (from any holder it had) and discards the object it had. Only runtime objects
  /// (Camera, PlainObject) can be held; any other object is left with the caller.
  void AttachObject(SceneObject* obj) override;
  void SetName(const char* text) override { name = text != nullptr ? text : ""; }
  /// Sets the local transform through the transform controller; keys when the node's scene is
  /// in animate mode.
  void SetTransform(TimeValue t, const Matrix3& tm) override;
  SceneNode* GetSceneNode() override { return this; }

  const std::string& Name() const { return name; }
  void SetName(std::string_view text) { name = text; }
  bool Hidden() const { return hidden; }
  void SetHidden(bool h) { hidden = h; }
  Scene* GetScene() const { return scene; }
  bool IsRoot() const { return root; }
  /// The parent; null for the root, for nodes at the top of the scene and for nodes not in one.
  Node* Parent() const;
  /// True when the node hangs below a scene root.
  bool InScene() const;
  Node* Child(int i) const { return i >= 0 && i < ChildCount() ? children[i] : nullptr; }
  int ChildCount() const { return static_cast<int>(children.size()); }
  SceneObject* Object() const { return object; }
  /// The transform controller; null only after it was discarded.
  TransformController* Transform() const { return transform; }
  /// Accepts a runtime transform controller (from any holder it had), discarding the one the
  /// node had: 1. Anything else: 0, the caller keeps c.
  int SetTransformController(Controller* c);
  /// The transform controller's value at t; the identity without one.
  Matrix3 LocalTransform(TimeValue t);
  /// True when LocalTransform gives the same at every time.
  bool LocalIsConstant() const { return transform == nullptr || transform->IsConstant(); }

  void Release(Animatable* child) override;

private:
  friend class Scene;
  Node(Scene* owner, bool isRoot);
  /// Appends child (a node without parent) to the children.
  void AddChild(Node* child);

  Scene* scene;
  bool root;
  bool hidden = false;
  Node* parent = nullptr;
  std::string name;
  SceneObject* object = nullptr;
  TransformController* transform = nullptr;
  std::vector<Node*> children;
  /// Names this node in the per-thread RecentWorlds.
  const std::uint64_t serial;
  StillWorld stillWorld;
  NodeSampling sampling{*this};
};

} // namespace runtime
