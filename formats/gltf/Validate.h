#pragma once
// Structural checks of a loaded file beyond its indices (which ReadModel checks), so that nothing
// later reads past a buffer or walks a cycle. Run once per load; each fault is an Error naming
// the object and the value.
#include "base/Result.h"
#include "formats/gltf/Model.h"

namespace gltf {

using base::Error;
using base::Result;
using base::Status;

/// Checks every buffer view and accessor against its buffer's bounds, the node hierarchy (one
/// parent at most, no cycle, scenes list roots once) and the camera parameters the host uses.
/// Animation channels are checked where they are read.
Status ValidateModel(const Model& model);

} // namespace gltf
