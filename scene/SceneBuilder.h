#pragma once
// Building the host runtime's scene from what a scene file holds.
#include "base/Result.h"
#include "scene/SceneDescription.h"

namespace runtime {
class Scene;
}

namespace scene {

using base::Error;
using base::Result;
using base::Status;

/// Adds the description's nodes to scene (top-level nodes after those it has) with their
/// objects (runtime cameras; plain geometry, light or helper objects), constant transforms and
/// sampled tracks, and sets the scene's frame rate and animation range. An Error names the track
/// the runtime refused.
Status BuildScene(const SceneDescription& description, runtime::Scene& scene);

} // namespace scene
