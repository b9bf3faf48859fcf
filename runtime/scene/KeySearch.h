#pragma once
// Finding the key segment that contains a time, for key tables sorted by time.
#include "host/geometry/Interval.h"

namespace runtime {

/// The index k with time(k) <= t < time(k + 1), for a table of n >= 2 keys in time order and
/// time(0) <= t < time(n - 1). Tries the cursor's segment and the next one first (sequential
/// sampling), then searches by bisection; the cursor is left at the result.
template <class TimeOf>
int FindSegment(TimeOf timeOf, int n, TimeValue t, int& cursor) {
  int k = cursor;
  if (k >= 0 && k + 1 < n && timeOf(k) <= t) {
    if (t < timeOf(k + 1)) return k;
    if (k + 2 < n && t < timeOf(k + 2)) return cursor = k + 1;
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
  return cursor = lo;
}

/// The fraction of the way from t0 to t1 at t, for t0 < t1.
inline float SegmentFraction(TimeValue t0, TimeValue t1, TimeValue t) {
  return static_cast<float>((static_cast<double>(t) - t0) / (static_cast<double>(t1) - t0));
}

} // namespace runtime
