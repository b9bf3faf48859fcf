#pragma once
// Host time: what the module and the host agree on about ticks, frames and the defaults of a new
// scene. A tick count is a 32-bit TimeValue; every check that frames or ticks fit it is written
// here once.
#include <cstdint>

namespace base {

/// Ticks in a second of host time; ticks per frame = kTicksPerSecond / frames per second.
inline constexpr int kTicksPerSecond = 4800;

/// A new scene's rate and range: 30 frames a second, frames 0 to 100.
inline constexpr int kDefaultFramesPerSecond = 30;
inline constexpr int kDefaultFirstFrame = 0;
inline constexpr int kDefaultLastFrame = 100;

/// The ends of host time, in ticks.
inline constexpr std::int64_t kFirstTick = INT32_MIN;
inline constexpr std::int64_t kLastTick = INT32_MAX;

/// Whether ticks is a host time with room ticks to spare at both ends (readers keep a frame of
/// room, so that a walk over their frames never overflows). NaN is not a time.
constexpr bool FitsTicks(double ticks, double room = 0.0) {
  return ticks >= static_cast<double>(kFirstTick) + room && ticks <= static_cast<double>(kLastTick) - room;
}

/// The first and the last frame that host time holds at ticksPerFrame (> 0).
constexpr std::int64_t FirstFrameInTicks(std::int64_t ticksPerFrame) { return kFirstTick / ticksPerFrame; }
constexpr std::int64_t LastFrameInTicks(std::int64_t ticksPerFrame) { return kLastTick / ticksPerFrame; }

/// Whether frames first to last at ticksPerFrame (> 0) all lie within host time. No product is
/// formed, so any frame numbers may be asked about.
constexpr bool FramesFitTicks(std::int64_t first, std::int64_t last, std::int64_t ticksPerFrame) {
  return first >= FirstFrameInTicks(ticksPerFrame) && last <= LastFrameInTicks(ticksPerFrame);
}

} // namespace base
