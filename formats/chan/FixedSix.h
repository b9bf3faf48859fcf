#pragma once
// A double as fixed-point text with six decimals, as std::to_chars(fixed, 6) writes it, without
// its general conversion for the values a .chan file's angles take.

namespace chan {

/// Writes value into [out, end) as std::to_chars(out, end, value, std::chars_format::fixed, 6)
/// does (the exact value rounded half to even, a '-' for every negative value, -0 included) and
/// gives the end of the text; end - out must hold that text (std::to_chars's longest, 316
/// characters, always does).
char* AppendFixedSix(char* out, char* end, double value);

} // namespace chan
