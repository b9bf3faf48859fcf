#pragma once
// Bytes held from malloc by the whole process, counted by the allocation functions this program
// puts in place of the C library's (usable sizes, so allocator rounding is included).

namespace heap {

/// Bytes held now.
long long LiveBytes();
/// Starts a new peak from the bytes held now.
void ResetPeak();
/// The most bytes held since the last ResetPeak.
long long PeakBytes();

} // namespace heap
