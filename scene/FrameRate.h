#pragma once
// Frames per second for a scene file, whose key times are seconds, and the conversion of those
// times to host ticks (4800 a second).
#include <optional>
#include <span>

#include "host/geometry/Interval.h"
#include "runtime/scene/ClassIds.h"
#include "runtime/util/Result.h"

namespace scene {

using runtime::Error;
using runtime::Result;
using runtime::Status;

inline constexpr int kTicksPerSecond = runtime::TICKS_PER_SECOND;
/// The rates tried, in order, for a file that does not say.
inline constexpr int kCandidateRates[] = {24, 25, 30, 48, 50, 60};
/// The rate of a scene whose key times fit none of the candidates, or that has no keys.
inline constexpr int kDefaultRate = 30;

/// A rate the host can keep: a whole number of ticks per frame (4800 divisible by it).
bool IsValidRate(int fps);

/// True when t seconds lies on a frame at fps, allowing for the float rounding of t.
bool OnFrame(float seconds, int fps);

/// The smallest candidate rate that puts every time of every list on a frame, else
/// kDefaultRate; kDefaultRate when there are no times at all.
int ChooseRate(std::span<const std::span<const float>> times);

/// Seconds to ticks: the exact frame tick when t lies on a frame at fps, else the nearest tick.
/// An Error when the time is beyond the host's 32-bit tick range.
Result<TimeValue> SecondsToTicks(float seconds, int fps);

/// [first, last] widened outwards to whole frames of tpf ticks.
Interval RoundOutToFrames(TimeValue first, TimeValue last, int ticksPerFrame);

} // namespace scene
