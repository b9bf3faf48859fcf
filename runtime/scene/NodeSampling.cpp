#include "runtime/scene/NodeSampling.h"

#include "host/sdk/Scene.h"
#include "runtime/scene/WorkerPool.h"

namespace runtime {

int NodeSampling::Threads() { return WorkerPool::Shared().Threads(); }

void NodeSampling::Run(int count, Job job, void* context) {
  // The first evaluation after a change builds the controllers' caches (ControllerBase.h); any
  // time does. The node's ancestors are evaluated with it.
  (void)node.GetWorldTransform(0);
  SceneObject* object = node.EvaluateObject(0);
  if (object != nullptr && object->GetSuperClassId() == CAMERA_CLASS_ID) {
    auto* camera = static_cast<CameraObject*>(object);
    (void)camera->GetFov(0);
    (void)camera->GetTargetDistance(0);
  }
  WorkerPool::Shared().Run(count, job, context);
}

} // namespace runtime
