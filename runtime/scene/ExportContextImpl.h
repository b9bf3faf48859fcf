#pragma once
// The ExportContext the host hands an export: presents the nodes of one scene.
#include "host/sdk/Scene.h"

namespace runtime {

class Scene;

class ExportContextImpl final : public ExportContext {
public:
  explicit ExportContextImpl(Scene& scene) : scene(scene) {}
  /// Each node in scene order (SceneGraph.h), hidden ones too; 0 as soon as the callback gives
  /// nonzero, else 1. The callback must not add or remove nodes.
  int EnumerateNodes(NodeEnumCallback* callback) override;

private:
  Scene& scene;
};

} // namespace runtime
