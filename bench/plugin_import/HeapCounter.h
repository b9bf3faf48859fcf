#pragma once
// Bytes held from malloc by the whole process, counted by the allocation functions this program
// puts in place of the C library's (usable sizes, so allocator rounding is included); and the
// cost of timed calls in wall time and heap growth.
#include <algorithm>
#include <chrono>

namespace heap {

/// Bytes held now.
long long LiveBytes();
/// Starts a new peak from the bytes held now.
void ResetPeak();
/// The most bytes held since the last ResetPeak.
long long PeakBytes();

/// What the timed calls cost: their wall time added up and the largest heap growth of one call.
struct Cost {
  double seconds = 0.0;
  long long peak = 0;

  /// Runs f once, adds its wall time and heap growth, and gives its wall time in seconds.
  template <class F>
  double Measure(F&& f) {
    const long long before = LiveBytes();
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    seconds += taken.count();
    peak = std::max(peak, PeakBytes() - before);
    return taken.count();
  }
};

} // namespace heap
