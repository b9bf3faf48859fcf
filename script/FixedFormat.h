#pragma once

// printf's "%*.*f" for doubles, byte for byte as glibc prints it in the default rounding mode,
// without the C library's locale.

#include <cstddef>

/// Most characters FormatFixed writes for a width up to 16 and a precision up to 6.
inline constexpr std::size_t kMaxFixedLength = 330;

/// Writes `value` as printf("%*.*f", width, precision, value) does ("-0.00", "inf", "-nan",
/// right-aligned in `width` characters, half to even on the exact binary value) and returns
/// the end of the text. `precision` is 0 to 6; `out` needs kMaxFixedLength characters. No
/// terminator is written.
char* FormatFixed(char* out, double value, int precision, int width);
