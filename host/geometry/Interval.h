#pragma once
#include <cstdint>

/// Host time in ticks (4800 a second).
using TimeValue = int;

/// The tick value that marks both ends of the empty interval.
inline constexpr TimeValue TIME_NEGINFINITY = INT32_MIN;
inline constexpr TimeValue TIME_POSINFINITY = INT32_MAX;

/// A closed span of host time. The empty interval has both ends at TIME_NEGINFINITY.
class Interval {
public:
  constexpr Interval() = default; // empty
  constexpr Interval(TimeValue s, TimeValue e) : start(s), end(e) {}

  constexpr TimeValue Start() const { return start; }
  constexpr TimeValue End() const { return end; }
  constexpr void Set(TimeValue s, TimeValue e) { start = s; end = e; }
  constexpr void SetEmpty() { start = end = TIME_NEGINFINITY; }
  /// Empty only when both ends are TIME_NEGINFINITY.
  constexpr bool Empty() const { return start == TIME_NEGINFINITY && end == TIME_NEGINFINITY; }
  constexpr bool operator==(const Interval&) const = default;

private:
  TimeValue start = TIME_NEGINFINITY;
  TimeValue end = TIME_NEGINFINITY;
};
