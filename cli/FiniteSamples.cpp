#include "cli/FiniteSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "geometry/CameraSampling.h"
#include "host/sdk/ConcurrentSampling.h"
#include "host/sdk/Scene.h"

namespace cli {
namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

/// The first value of a sample that is not finite, by the name the script gives it.
const char* FirstNonFinite(const CameraSample& s, const SampledValues& values, double& bad) {
  std::initializer_list<std::pair<const char*, double>> common{
      {"position x", s.position.x}, {"position y", s.position.y}, {"position z", s.position.z}};
  for (const auto& [name, value] : common) {
    if (!std::isfinite(value)) return bad = value, name;
  }
  if (values.classic) {
    for (const auto& [name, value] : {std::pair<const char*, double>{"target x", s.target.x}, {"target y", s.target.y},
                                      {"target z", s.target.z}, {"bank", s.bankDegrees}}) {
      if (!std::isfinite(value)) return bad = value, name;
    }
    if (values.focalLength && !std::isfinite(s.focalLength)) return bad = s.focalLength, "focal length";
    return nullptr;
  }
  for (const auto& [name, value] : {std::pair<const char*, double>{"bank", s.bank}, {"heading", s.heading},
                                    {"pitch", s.pitch}}) {
    if (!std::isfinite(value)) return bad = value, name;
  }
  return nullptr;
}

/// Whether every value sampled from tm (and a target distance within the same bound) is finite
/// without computing it: the entries finite, each axis row long enough and short enough for the
/// normalisation to give a unit row (from which the angles, taken by atan2, are finite), and the
/// position far enough inside float's range that the target point cannot overflow. A transform
/// outside these bounds is sampled in full.
bool SurelyFinite(const Matrix3& tm, double targetDistance) {
  constexpr double kFarthest = 1e37;  // two of these still sum to less than float's largest
  for (int i = 0; i < 3; ++i) {
    const Point3 row = tm.GetRow(i);
    const double length2 = static_cast<double>(row.x) * row.x + static_cast<double>(row.y) * row.y +
                           static_cast<double>(row.z) * row.z;
    if (!(length2 >= 1e-30 && length2 <= 1e30)) return false;
  }
  const Point3 p = tm.GetTrans();
  return std::fabs(p.x) <= kFarthest && std::fabs(p.y) <= kFarthest && std::fabs(p.z) <= kFarthest &&
         std::fabs(targetDistance) <= kFarthest;
}

/// The first frame of a run whose sample is not finite.
struct Finding {
  std::int64_t tick = 0;
  const char* what = nullptr;
  double value = 0.0;
};

/// A walk over ticks [first, last], one frame apart, in chunks of kChunkFrames that jobs take.
struct Walk {
  runtime::Node& camera;
  CameraObject* object;
  const SampledValues& values;
  std::int64_t first;
  std::int64_t last;
  std::int64_t ticksPerFrame;
  std::vector<Finding> found;  ///< one per chunk
};

/// Small enough that a million frames make over a hundred chunks, which even out over any number
/// of threads (sixteen chunks of 65,536 left one thread a second chunk while the rest waited).
constexpr std::int64_t kChunkFrames = 1 << 13;

/// The first sample of ticks [from, to] that is not finite, if any.
Finding CheckRun(const Walk& walk, std::int64_t from, std::int64_t to) {
  // 64-bit ticks, as in the module's walk, so that a range ending near the largest tick ends.
  for (std::int64_t t = from; t <= to; t += walk.ticksPerFrame) {
    const auto at = static_cast<TimeValue>(t);
    const Matrix3 tm = walk.camera.GetWorldTransform(at);
    const float distance = walk.values.classic && walk.object ? walk.object->GetTargetDistance(at) : 0.0f;
    const double focalLength = walk.values.focalLength && walk.object ? FocalLength(walk.object->GetFov(at)) : 0.0;
    if (SurelyFinite(tm, distance) && std::isfinite(focalLength)) continue;
    CameraSample sample;
    if (walk.values.classic) {
      sample = SampleClassic(tm, distance);
      sample.focalLength = focalLength;
    } else {
      sample = SampleVersion4(tm);
    }
    Finding finding{t, nullptr, 0.0};
    if ((finding.what = FirstNonFinite(sample, walk.values, finding.value)) != nullptr) return finding;
  }
  return {};
}

void CheckChunk(void* context, int index) {
  auto& walk = *static_cast<Walk*>(context);
  const std::int64_t from = walk.first + static_cast<std::int64_t>(index) * kChunkFrames * walk.ticksPerFrame;
  const std::int64_t to = std::min(walk.last, from + (kChunkFrames - 1) * walk.ticksPerFrame);
  walk.found[static_cast<std::size_t>(index)] = CheckRun(walk, from, to);
}

} // namespace

base::Status CheckSamplesFinite(runtime::Node& camera, const std::string& name, Interval ticks, int ticksPerFrame,
                                const SampledValues& values) {
  if (ticks.Empty() || ticksPerFrame <= 0) return {};
  auto* object = dynamic_cast<CameraObject*>(camera.EvaluateObject(ticks.Start()));
  Walk walk{camera, object, values, ticks.Start(), ticks.End(), ticksPerFrame, {}};
  const std::int64_t frames = (walk.last - walk.first) / ticksPerFrame + 1;
  const std::int64_t chunks = (frames + kChunkFrames - 1) / kChunkFrames;
  // Where the host lets the node be sampled from several threads, as the module's export does.
  auto* sampling = static_cast<ConcurrentSampling*>(camera.GetInterface(I_CONCURRENTSAMPLING));
  Finding first;
  if (sampling != nullptr && sampling->Threads() > 1 && chunks > 1) {
    walk.found.resize(static_cast<std::size_t>(chunks));
    sampling->Run(static_cast<int>(chunks), &CheckChunk, &walk);
    for (const Finding& f : walk.found) {
      if (f.what != nullptr) {
        first = f;
        break;
      }
    }
  } else {
    first = CheckRun(walk, walk.first, walk.last);
  }
  if (first.what == nullptr) return {};
  return base::Error{"camera '" + name + "' at frame " + std::to_string(first.tick / ticksPerFrame) + ": the " +
                     first.what + " the script would get is " + Number(first.value) +
                     ", not a finite number; nothing was written"};
}

} // namespace cli
