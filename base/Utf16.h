#pragma once
// UTF-8 decoding for every text check of the tool, UTF-16 for the texts of the module's resources
// (read from them, written into templates), and code points for the terminal.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace base {

/// One character of a UTF-8 text. A malformed one (a bad lead byte, a missing continuation byte, an
/// overlong form, a surrogate or a value past U+10FFFF) is not valid and spans its lead byte and
/// the continuation bytes read before the fault was known: at least one byte.
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 1;
  bool valid = false;
};

/// The character that starts at text[at] (at < text.size()).
Utf8Char DecodeUtf8At(std::string_view text, std::size_t at);

/// UTF-8 for UTF-16LE bytes (an odd last byte is ignored; an unpaired surrogate becomes U+FFFD).
std::string Utf8FromUtf16(std::span<const std::uint8_t> utf16le);

/// The UTF-16 form of a UTF-8 text; malformed bytes become U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

/// The code points of a UTF-8 text (what a terminal shows); malformed bytes become U+FFFD.
std::u32string Utf32FromUtf8(std::string_view text);

/// UTF-8 for code points; surrogates and values beyond U+10FFFF become U+FFFD.
std::string Utf8FromUtf32(std::u32string_view points);

} // namespace base
