#include "scene/FrameRate.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace scene {
namespace {

/// 2^(ilogb(f) - 23), the spacing of floats at f, for a normal f; read from f's exponent bits
/// rather than through ilogb and ldexp, which cost more than the rest of OnFrame together. An
/// infinity gives 2^105 here, and no frame test of it passes whatever the tolerance.
double FloatSpacing(float f) {
  const int exponent = static_cast<int>((std::bit_cast<std::uint32_t>(f) >> 23) & 0xFFu) - 127;
  return std::bit_cast<double>(static_cast<std::uint64_t>(exponent - 23 + 1023) << 52);
}

/// How far from a frame, in frames, a time may lie and still count as on it: a thousandth of a
/// frame, or four float ulps of the time when that is more (long animations).
double Tolerance(float seconds, int fps) {
  return std::max(1e-3, 4.0 * FloatSpacing(std::max(std::fabs(seconds), 1e-30f)) * fps);
}

} // namespace

bool IsValidRate(int fps) { return fps >= 1 && fps <= kTicksPerSecond && kTicksPerSecond % fps == 0; }

bool OnFrame(float seconds, int fps) {
  const double frames = static_cast<double>(seconds) * fps;
  return std::fabs(frames - std::round(frames)) <= Tolerance(seconds, fps);
}

int ChooseRate(std::span<const std::span<const float>> times) {
  bool any = false;
  for (const auto& list : times) any = any || !list.empty();
  if (!any) return kDefaultRate;
  for (int fps : kCandidateRates) {
    bool all = true;
    for (const auto& list : times) {
      for (float t : list) {
        if (!OnFrame(t, fps)) {
          all = false;
          break;
        }
      }
      if (!all) break;
    }
    if (all) return fps;
  }
  return kDefaultRate;
}

Result<TimeValue> SecondsToTicks(float seconds, int fps) {
  const int tpf = kTicksPerSecond / fps;
  const double frames = static_cast<double>(seconds) * fps;
  const double ticks = OnFrame(seconds, fps) ? std::round(frames) * tpf : std::round(static_cast<double>(seconds) * kTicksPerSecond);
  // Keep a frame of room at both ends, so that a walk over frames never overflows.
  const double limit = static_cast<double>(std::numeric_limits<TimeValue>::max()) - tpf;
  if (!(std::fabs(ticks) <= limit)) {
    return Error{"key time " + std::to_string(seconds) + " s is beyond the host's time range (about " +
                 std::to_string(static_cast<long long>(limit / kTicksPerSecond)) + " s)"};
  }
  return static_cast<TimeValue>(ticks);
}

Interval RoundOutToFrames(TimeValue first, TimeValue last, int tpf) {
  const auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const long long lo = floorDiv(first, tpf) * tpf;
  const long long hi = -floorDiv(-static_cast<long long>(last), tpf) * tpf;
  return Interval(static_cast<TimeValue>(lo), static_cast<TimeValue>(hi));
}

} // namespace scene
