#pragma once
// Finding the key segment that contains a time, for key tables sorted by time.
#include <algorithm>

#include "host/geometry/Interval.h"

namespace runtime {

/// The index k with time(k) <= t < time(k + 1), for a table of n >= 2 keys in time order and
/// time(0) <= t < time(n - 1). The first guess is where t lies if the keys are evenly spaced
/// (one key a frame: the guess is right), then its neighbours; otherwise bisection. It only
/// reads, so evaluations on several threads may search one table at once.
template <class TimeOf>
int FindSegment(TimeOf timeOf, int n, TimeValue t) {
  const double first = timeOf(0), last = timeOf(n - 1);
  const int guess = std::clamp(static_cast<int>((t - first) / (last - first) * (n - 1)), 0, n - 2);
  if (timeOf(guess) <= t) {
    if (t < timeOf(guess + 1)) return guess;
    if (guess + 2 < n && t < timeOf(guess + 2)) return guess + 1;
  } else if (guess > 0 && timeOf(guess - 1) <= t) {
    return guess - 1;
  }
  int lo = 0, hi = n - 1; // timeOf(lo) <= t < timeOf(hi)
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (timeOf(mid) <= t) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

/// The fraction of the way from t0 to t1 at t, for t0 < t1.
inline float SegmentFraction(TimeValue t0, TimeValue t1, TimeValue t) {
  return static_cast<float>((static_cast<double>(t) - t0) / (static_cast<double>(t1) - t0));
}

} // namespace runtime
