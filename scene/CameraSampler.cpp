/*
 * Bakes a camera node's motion into parallel arrays, with one entry per distinct key time of its
 * position and rotation tracks. KeyTimes gathers the ticks, then SampleCamera evaluates the node's
 * world transform at each and writes it in the file's axes. Key k owns one time, three translation
 * floats and four rotation floats, a layout that FirstNonFiniteKey relies on when it scans the
 * result.
 */
#include "scene/CameraSampler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "runtime/scene/ControllerBase.h"
#include "runtime/scene/LargeTable.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/Ranges.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/Axes.h"
#include "scene/CameraFov.h"
#include "scene/FrameRate.h"
#include "scene/Hemisphere.h"

namespace scene {
namespace {

/// The key times of both tracks, merged, in order, without repeats.
std::vector<TimeValue> KeyTimes(runtime::Node& node) {
  Controller* tm = node.GetTransformController();
  auto* position = runtime::AsTyped<runtime::PositionController>(tm ? tm->GetPositionController() : nullptr);
  auto* rotation = runtime::AsTyped<runtime::RotationController>(tm ? tm->GetRotationController() : nullptr);
  const auto timesOf = [](runtime::ControllerBase* track) {
    std::vector<TimeValue> times;
    if (!track) return times;
    const int n = track->NumKeys();
    times.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) times[static_cast<std::size_t>(i)] = track->KeyTime(i);
    return times;
  };
  std::vector<TimeValue> a = timesOf(position);
  // Tracks keyed at the same times (an imported flight's are) need no merge.
  const int rotationKeys = rotation ? rotation->NumKeys() : 0;
  // Two empty tracks also count as the same and leave merged empty.
  bool same = static_cast<std::size_t>(rotationKeys) == a.size();
  for (int i = 0; same && i < rotationKeys; ++i) same = rotation->KeyTime(i) == a[static_cast<std::size_t>(i)];
  std::vector<TimeValue> merged;
  if (same) {
    merged = std::move(a);
  } else {
    const std::vector<TimeValue> b = timesOf(rotation);
    merged.reserve(std::max(a.size(), b.size()));
    // set_union needs both lists in ascending order: 0, 10, 20 and 0, 15 give 0, 10, 15, 20.
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(merged));
  }
  // A time repeated within one track survives both paths above, so repeats are removed here.
  merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
  // A node without keys still gets one sample, at tick 0, which lets the caller use front() and
  // back() freely.
  if (merged.empty()) merged.push_back(0);
  return merged;
}

} // namespace

Result<CameraAnimation> SampleCamera(runtime::Node& node, double aspect, const WorldAxes& axes,
                                     std::optional<FrameRate> wanted, long long frameOffset) {
  const std::vector<TimeValue> ticks = KeyTimes(node);
  SceneObject* object = node.EvaluateObject(ticks.front());
  // This test is what makes the static_cast below valid.
  if (!object || object->GetSuperClassId() != CAMERA_CLASS_ID) {
    return Error{"node '" + node.Name() + "' shows no camera"};
  }
  auto* camera = static_cast<CameraObject*>(object);

  CameraAnimation out;
  out.name = node.Name();
  out.aspectRatio = aspect;
  const runtime::Scene* scene = node.GetScene();
  const FrameRate rate = wanted ? *wanted : FrameRate(scene ? scene->FrameRate() : base::kDefaultFramesPerSecond);
  out.framesPerSecond = rate;
  // The lens is read at the first key only and holds for the whole animation. The host's angle is
  // horizontal: 90 degrees across at aspect 2 becomes about 53.13 degrees high.
  out.yfov = VerticalFov(camera->GetFov(ticks.front()), aspect);
  out.targetDistance = camera->GetTargetDistance(ticks.front());
  // Kept in long long so that adding it to a tick near the end of TimeValue's range can be tested
  // before anything is narrowed.
  const long long offsetTicks = frameOffset * rate.TicksPerFrame();
  const long long limit = std::numeric_limits<TimeValue>::max();
  // The ticks ascend and all move by the same amount, so if the first and last fit, those between
  // do too.
  for (const TimeValue end : {ticks.front(), ticks.back()}) {
    const long long moved = end + offsetTicks;
    if (moved > limit || moved < -limit) {
      return Error{"a key moved to frame " + std::to_string(moved / rate.TicksPerFrame()) + " lies beyond the host's time at " +
                   rate.Text() + " fps (frames " + std::to_string(-limit / rate.TicksPerFrame()) + " to " +
                   std::to_string(limit / rate.TicksPerFrame()) + ")"};
    }
  }
  const std::size_t n = ticks.size();
  // The arrays get their full size before the threads start, so each key writes to its own slots
  // and nothing is reallocated meanwhile.
  runtime::ResizeWhole(out.times, n);
  runtime::ResizeWhole(out.translations, 3 * n);
  runtime::ResizeWhole(out.rotations, 4 * n);
  // Each key's transform is the runtime's own evaluation there. Once a first evaluation has
  // sorted the keys and built the tracks' caches, evaluations only read, so the keys are taken in
  // ranges on several threads; the hemisphere of each rotation follows the one before it, which
  // a pass of its own settles afterwards.
  (void)node.GetWorldTransform(ticks.front());
  runtime::ForEachRange(static_cast<int>(n), [&](int begin, int end) {
    for (std::size_t k = static_cast<std::size_t>(begin); k < static_cast<std::size_t>(end); ++k) {
      const Matrix3 world = node.GetWorldTransform(ticks[k]);
      // The offset shifts only the written time; the transform above is still evaluated at the
      // original tick.
      out.times[k] = static_cast<float>(rate.SecondsAtTick(static_cast<double>(ticks[k] + offsetTicks)));
      axes.PointFromHost(world.GetTrans(), &out.translations[3 * k]);
      axes.RotationFromHost(Quat(world), &out.rotations[4 * k]);
    }
  });
  // q and -q are the same rotation, but blending neighbours of opposite sign would take the long
  // way round. This has to wait until all ranges are done, since each rotation is settled against
  // its predecessor.
  KeepOneHemisphere(out.rotations, n);
  return out;
}

// Gives the index of the first key holding a NaN or an infinity, or -1 when there is none, which
// includes an animation without keys. The count comes from times alone, so the other arrays must
// match it: key 2 reads translations 6 to 8 and rotations 8 to 11.
long long FirstNonFiniteKey(const CameraAnimation& c) {
  for (std::size_t k = 0; k < c.times.size(); ++k) {
    bool finite = std::isfinite(c.times[k]);
    for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(c.translations[3 * k + static_cast<std::size_t>(i)]);
    for (int i = 0; i < 4; ++i) finite = finite && std::isfinite(c.rotations[4 * k + static_cast<std::size_t>(i)]);
    if (!finite) return static_cast<long long>(k);
  }
  return -1;
}

} // namespace scene
