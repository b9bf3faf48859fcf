/*
 * Carries an import's requests to one scene and turns the results into the raw pointers and 1 or 0
 * of the interface.
 */
#include "runtime/scene/ImportContextImpl.h"

#include "runtime/scene/Camera.h"
#include "runtime/scene/SceneGraph.h"

namespace runtime {

ImportNode* ImportContextImpl::CreateNode() {
  if (scene.Faults().nullCreateNode) return nullptr;
  return scene.NewDetachedNode().release();
}

CameraObject* ImportContextImpl::CreateCameraObject(int type) {
  if (scene.Faults().nullCreateCamera) return nullptr;
  return new Camera(&scene, type);
}

int ImportContextImpl::AddNodeToScene(ImportNode* node) {
  // The cast gives null for a null or foreign node, which is then refused before the scene sees
  // it.
  auto* n = dynamic_cast<Node*>(node);
  return n != nullptr && scene.AddNode(n).ok() ? 1 : 0;
}

Interval ImportContextImpl::GetAnimRange() { return scene.AnimRange(); }

void ImportContextImpl::SetAnimRange(const Interval& range) { (void)scene.SetAnimRange(range); }

} // namespace runtime
