#pragma once
// UTF-16 for the texts of the module's resources (read from them, written into templates), and
// code points for the terminal.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runtime {

/// UTF-8 for UTF-16LE bytes (an odd last byte is ignored; an unpaired surrogate becomes U+FFFD).
std::string Utf8FromUtf16(std::span<const std::uint8_t> utf16le);

/// The UTF-16 form of a UTF-8 text; malformed bytes become U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

/// The code points of a UTF-8 text (what a terminal shows); malformed bytes become U+FFFD.
std::u32string Utf32FromUtf8(std::string_view text);

/// UTF-8 for code points; surrogates and values beyond U+10FFFF become U+FFFD.
std::string Utf8FromUtf32(std::u32string_view points);

} // namespace runtime
