#pragma once

// printf's "%*.*f" for doubles, byte for byte as glibc prints it in the default rounding mode,
// without the C library's locale.

#include <cstddef>

/// Most characters FormatFixed writes, the longest finite double with six decimals included.
inline constexpr std::size_t kMaxFixedLength = 330;

/// Writes `value` as printf("%*.*f", Width, Precision, value) does ("-0.00", "inf", "-nan",
/// right-aligned in Width characters, half to even on the exact binary value) and returns the
/// end of the text. `out` needs kMaxFixedLength characters, and those past the returned end may
/// be overwritten. No terminator is written.
template <int Precision, int Width>
char* FormatFixed(char* out, double value);

// The script templates' "%10.2lf" and "%.6f"; instantiated in FixedFormat.cpp.
extern template char* FormatFixed<2, 10>(char* out, double value);
extern template char* FormatFixed<6, 0>(char* out, double value);
