#pragma once
// Reading an animated camera back out of the host runtime's scene, for a writer.
#include <optional>

#include "base/Result.h"
#include "scene/Axes.h"
#include "scene/FrameRate.h"
#include "scene/SceneDescription.h"

namespace runtime {
class Node;
}

namespace scene {

using base::Error;
using base::Result;
using base::Status;

/// The camera node's flight: one key at each key time of its position and rotation tracks
/// (their union; the scene's time 0 alone when neither has keys), each the node's world
/// transform as the runtime evaluates it there, in the writer's world axes; quaternions kept in one
/// hemisphere so that LINEAR interpolation takes the short way. The field of view and target
/// distance are the camera's at the first key; yfov follows from the horizontal field of view
/// and aspect. Key times are the file's seconds at rate (the scene's own whole rate when not
/// given): host ticks / 4800 for a whole rate, and for a conformed one (30000/1001) frame k at
/// k * 1001/30000 s. An Error when the node shows no camera. A long flight is evaluated on several
/// threads at once (see ControllerBase): nothing may change the node's tracks meanwhile.
/// frameOffset moves every written time by that many frames of rate (a key at host frame k is
/// written at frame k + frameOffset); an Error when a moved key leaves the host's 32-bit time.
Result<CameraAnimation> SampleCamera(runtime::Node& node, double aspect, const WorldAxes& axes,
                                     std::optional<FrameRate> rate = std::nullopt, long long frameOffset = 0);

/// The first key whose time, position or rotation is not finite, or -1.
long long FirstNonFiniteKey(const CameraAnimation& camera);

} // namespace scene
