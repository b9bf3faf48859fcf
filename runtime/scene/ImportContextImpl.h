#pragma once
// The ImportContext the host hands an import: makes nodes and cameras of one scene and adds
// nodes to it.
#include "host/sdk/Scene.h"

namespace runtime {

class Scene;

class ImportContextImpl final : public ImportContext {
public:
  explicit ImportContextImpl(Scene& scene) : scene(scene) {}

  /// A detached node of the scene (a runtime Node), owned by the caller until AddNodeToScene;
  /// null under the nullCreateNode fault.
  ImportNode* CreateNode() override;
  /// A runtime Camera, owned by the caller until attached; null under the nullCreateCamera fault.
  CameraObject* CreateCameraObject(int type) override;
  /// Adds a node made by CreateNode as the last top-level node: 1. A node that is not one (null,
  /// another scene's, already in the scene) is refused with 0 and stays with the caller.
  int AddNodeToScene(ImportNode* node) override;
  Interval GetAnimRange() override;
  /// A range whose start lies after its end, or the empty interval, is ignored.
  void SetAnimRange(const Interval& range) override;
  /// Counts the call (RedrawCount); there are no viewports.
  void RedrawViews() override { ++redraws; }

  int RedrawCount() const { return redraws; }

private:
  Scene& scene;
  int redraws = 0;
};

} // namespace runtime
