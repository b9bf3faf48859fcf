/*
 * Turns a camera node into the frames of a Flight. The ticks to sample come either from the
 * caller's frame range or, without one, from the node's keys; both give the same kind of walk, so
 * the code after that choice doesn't care which it was. Refusals come before the frames are
 * allocated. The sampling then fills the vector by index.
 */
#include "plot/FlightFromScene.h"

#include <cstdint>
#include <string>

#include "base/FrameWalk.h"
#include "base/Time.h"
#include "geometry/CameraSampling.h"
#include "runtime/scene/KeyRange.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/Ranges.h"
#include "runtime/scene/SceneGraph.h"

namespace plot {
namespace {

bool IsTime(std::int64_t ticks) { return base::FitsTicks(static_cast<double>(ticks)); }

} // namespace

base::Result<Flight> FlightFromCamera(runtime::Node& node, const std::optional<base::FrameRange>& frames, float aspect) {
  const runtime::Scene* scene = node.GetScene();
  if (!scene) return base::Error{"node '" + node.Name() + "' is in no scene"};
  SceneObject* object = node.EvaluateObject(scene->CurrentTime());
  // The object found at the scene's current time serves for every sample's GetFov below. This
  // check is what makes the static_cast valid.
  if (!object || object->GetSuperClassId() != CAMERA_CLASS_ID) {
    return base::Error{"node '" + node.Name() + "' shows no camera"};
  }
  auto* camera = static_cast<CameraObject*>(object);
  const std::int64_t tpf = scene->TicksPerFrame();
  base::FrameWalk walk;
  if (frames) {
    walk = base::WalkFrames(frames->first, frames->last, tpf);
    if (!IsTime(walk.first) || !IsTime(walk.last)) {
      return base::Error{"frames " + std::to_string(frames->first) + " to " + std::to_string(frames->last) +
                            " lie beyond the host's time at " + std::to_string(scene->FrameRate()) + " frames a second"};
    }
  } else {
    const Interval keys = runtime::KeyRange(node);
    if (keys.Empty()) return base::Error{"camera '" + node.Name() + "' has no animation keys"};
    walk = base::WalkKeys(keys.Start(), keys.End(), tpf);
  }
  const std::int64_t start = walk.first;
  const std::int64_t count = walk.Count();
  // Tested before count sizes the vector and is narrowed to int; a flight of exactly
  // kMaxPlotFrames passes.
  if (count > kMaxPlotFrames) {
    return base::Error{"camera '" + node.Name() + "': " + std::to_string(count) + " frames; a plot draws at most " +
                          std::to_string(kMaxPlotFrames)};
  }

  // A first key need not lie on a whole frame: at 160 ticks a frame, a walk from tick 1650 samples
  // 1650, 1810 and so on, numbered 10, 11.
  const int firstFrame = static_cast<int>(walk.FirstFrame());

  Flight flight;
  // Sized up front so that each k writes only its own element and nothing reallocates while the
  // threads run.
  flight.frames.resize(static_cast<std::size_t>(count));
  // The first evaluation builds the tracks' caches; the ones after it only read, so the frames are
  // taken in ranges on several threads.
  (void)node.GetWorldTransform(static_cast<TimeValue>(start));
  (void)camera->GetFov(static_cast<TimeValue>(start));
  runtime::ForEachRange(static_cast<int>(count), [&](int begin, int stop) {
    for (int k = begin; k < stop; ++k) {
      const auto t = static_cast<TimeValue>(start + k * tpf);
      Matrix3 world = node.GetWorldTransform(t);
      NormalizeAxisRows(world);
      FlightFrame& f = flight.frames[static_cast<std::size_t>(k)];
      f.frame = firstFrame + k;
      f.position = world.GetTrans();
      f.viewDirection = CameraViewAxis(world);
      f.upDirection = CameraUpAxis(world);
      f.horizontalFov = camera->GetFov(t);
      f.aspect = aspect;
    }
  });
  return flight;
}

} // namespace plot
