#pragma once
// Frames per second for a scene file, whose key times are seconds, and the conversion of those
// times to host ticks (4800 a second).
//
// The host keeps whole rates that divide 4800 ticks a second. Film and video rates such as
// 30000/1001 (29.97) put no frame on a tick, so the host runs such a scene at the whole rate
// beside it (30) and conforms the time: frame k of the file (k * 1001/30000 s) is frame k of the
// host (k * 160 ticks), and every time between frames is scaled by the same factor (1001/1000).
// Frame numbers, and so script lines, stay as the file has them; a written scene gets its times
// back through the same factor.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Result.h"
#include "base/Time.h"
#include "host/geometry/Interval.h"

namespace scene {

using base::Error;
using base::Result;
using base::Status;

/// Frames per second as a fraction: 24 (24/1) or 30000/1001. Made from a whole number where a
/// whole rate is meant, so `rate = 60` reads as it should.
struct FrameRate {
  /// frames / seconds frames a second.
  int frames = base::kDefaultFramesPerSecond;
  int seconds = 1;

  constexpr FrameRate() = default;
  constexpr FrameRate(int wholeRate) : frames(wholeRate) {}
  constexpr FrameRate(int frames, int seconds) : frames(frames), seconds(seconds) {}

  constexpr bool Whole() const { return seconds == 1; }
  constexpr double PerSecond() const { return static_cast<double>(frames) / seconds; }
  /// The whole rate the host runs the scene at: the rate itself, or 30 for 30000/1001.
  constexpr int HostRate() const { return Whole() ? frames : (frames + seconds / 2) / seconds; }
  /// Host ticks per frame; only for a valid rate.
  constexpr int TicksPerFrame() const { return base::kTicksPerSecond / HostRate(); }

  /// The file's seconds at host tick t: t / 4800 for a whole rate, conformed otherwise.
  double SecondsAtTick(double ticks) const;
  /// The host ticks (not rounded) at the file's time t seconds: the inverse of SecondsAtTick.
  double TicksAtSecond(double seconds) const;

  /// "24", "29.97", "23.976": as people write the rate.
  std::string Text() const;

  friend constexpr bool operator==(const FrameRate&, const FrameRate&) = default;
};

/// Prints Text() on any stream (test messages).
template <class Stream>
auto operator<<(Stream& out, const FrameRate& rate) -> decltype(out << std::string()) {
  return out << rate.Text();
}

/// The rates tried, in order, for a file that does not say: the whole ones first, so that a file
/// whose keys fit both (a single key at 0) keeps a whole rate.
inline constexpr FrameRate kCandidateRates[] = {24, 25, 30, 48, 50, 60, {24000, 1001}, {30000, 1001}, {60000, 1001}};
/// The rate of a scene whose key times fit none of the candidates, or that has no keys.

/// A rate the host can keep: a whole number of ticks per frame (4800 divisible by it), or N
/// thousand per 1001 seconds for such an N of 24, 30, 48, 60 or 120 (23.976 to 119.88).
bool IsValidRate(FrameRate rate);

/// A rate as a user writes it: "25", "30000/1001", "29.97", "23.976", "59.94" (a decimal within
/// 0.005 of N*1000/1001 names that rate). Nothing when the text names no valid rate.
std::optional<FrameRate> ParseFrameRate(std::string_view text);

/// Every rate IsValidRate accepts, for messages: "1, 2, 3, ... 4800, and 23.976 (24000/1001), ...".
std::string AcceptedRates();

/// True when t seconds lies on a frame at rate, allowing for the float rounding of t.
bool OnFrame(float seconds, FrameRate rate);

/// The first candidate rate that puts every time of every list on a frame, else the default rate;
/// the default rate when there are no times at all.
FrameRate ChooseRate(std::span<const std::span<const float>> times);

/// Seconds to ticks: the exact frame tick when t lies on a frame at rate, else the nearest tick
/// (conformed for a rate that is not whole). An Error when the time is beyond the host's 32-bit
/// tick range.
Result<TimeValue> SecondsToTicks(float seconds, FrameRate rate);
/// The tick SecondsToTicks gives, unchecked: base::FitsTicks tells whether it is one.
double TicksOf(float seconds, FrameRate rate);

/// [first, last] widened outwards to whole frames of tpf ticks.
Interval RoundOutToFrames(TimeValue first, TimeValue last, int ticksPerFrame);

} // namespace scene
