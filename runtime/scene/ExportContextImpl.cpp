/*
 * Adapts the callback's nonzero-to-stop result to ForEachNode, whose visitor returns true to go
 * on.
 */
#include "runtime/scene/ExportContextImpl.h"

#include "runtime/scene/SceneGraph.h"

namespace runtime {

int ExportContextImpl::EnumerateNodes(NodeEnumCallback* callback) {
  if (callback == nullptr) return 1;
  return scene.ForEachNode([callback](Node& n) { return callback->VisitNode(&n) == 0; }) ? 1 : 0;
}

} // namespace runtime
