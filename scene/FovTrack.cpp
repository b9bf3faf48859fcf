#include "scene/FovTrack.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Angles.h"
#include "scene/CameraFov.h"
#include "scene/FrameRate.h"

namespace scene {
namespace {

/// A cubic spline may overshoot its keys; the view must stay wider than nothing and narrower
/// than half a turn.
constexpr double kNarrowest = 1e-6;
constexpr double kWidest = base::kPi - 1e-6;

long long FloorToFrame(long long t, long long tpf) { return (t >= 0 ? t / tpf : -((-t + tpf - 1) / tpf)) * tpf; }

/// The yfov the sampler gives at t, in the segment from key k to key k + 1.
double VerticalAt(const Track& track, std::size_t k, TimeValue t) {
  const double t0 = track.ticks[k], t1 = track.ticks[k + 1];
  const double u = (t - t0) / (t1 - t0);
  if (track.interpolation != Interpolation::CubicSpline) {
    return track.values[k] + u * (double(track.values[k + 1]) - track.values[k]);
  }
  // glTF's Hermite form: value, then out-tangent, of key k; in-tangent, then value, of key k + 1;
  // tangents per second over an interval of (t1 - t0) / 4800 seconds.
  const double span = (t1 - t0) / base::kTicksPerSecond;
  const double p0 = track.values[3 * k + 1], m0 = track.values[3 * k + 2] * span;
  const double m1 = track.values[3 * (k + 1)] * span, p1 = track.values[3 * (k + 1) + 1];
  const double u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1;
}

} // namespace

bool ConvertFovTrack(Track& track, double aspect, int tpf) {
  const auto horizontal = [aspect](double yfov) {
    return static_cast<float>(HorizontalFov(std::clamp(yfov, kNarrowest, kWidest), aspect));
  };
  const std::size_t n = track.ticks.size();
  const bool tooLong = n >= 2 && (static_cast<long long>(track.ticks.back()) - track.ticks.front()) / tpf > kMaxFovFrames;
  if (track.interpolation == Interpolation::Step || n < 2 || tooLong) {
    const std::size_t stride = track.interpolation == Interpolation::CubicSpline ? 3 : 1;
    KeyFloats values(n);
    for (std::size_t k = 0; k < n; ++k) values[k] = horizontal(track.values[stride * k + (stride == 3 ? 1 : 0)]);
    track.values = std::move(values);
    if (track.interpolation == Interpolation::CubicSpline) track.interpolation = Interpolation::Linear;
    return !tooLong;
  }
  const TimeValue first = track.ticks.front(), last = track.ticks.back();
  std::vector<TimeValue> ticks;
  KeyFloats values;
  const std::size_t frames = static_cast<std::size_t>((static_cast<long long>(last) - first) / tpf);
  ticks.reserve(frames + n + 1);
  values.reserve(frames + n + 1);
  std::size_t k = 0;
  for (long long t = first;;) {
    while (k + 2 < n && track.ticks[k + 1] <= t) ++k;
    ticks.push_back(static_cast<TimeValue>(t));
    values.push_back(horizontal(VerticalAt(track, k, static_cast<TimeValue>(t))));
    if (t >= last) break;
    long long next = FloorToFrame(t, tpf) + tpf;
    if (t < track.ticks[k + 1]) next = std::min<long long>(next, track.ticks[k + 1]);
    t = std::min<long long>(next, last);
  }
  track.ticks = std::move(ticks);
  track.values = std::move(values);
  track.interpolation = Interpolation::Linear;
  return true;
}

} // namespace scene
