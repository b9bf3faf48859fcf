/*
 * Turns little-endian UTF-16 bytes into UTF-8, joining surrogate pairs and replacing unpaired
 * surrogates.
 */
#include "runtime/module/Utf16.h"

#include "runtime/module/ByteReader.h"

namespace runtime {
namespace {

// Expects a code point up to 0x10FFFF that is not a surrogate, which the caller ensures. For
// example, 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

} // namespace

std::string Utf8FromUtf16(std::span<const std::uint8_t> utf16le) {
  constexpr char32_t replacement = 0xFFFD;
  std::string out;
  out.reserve(utf16le.size() / 2);
  // Rounds down, so an odd last byte is ignored.
  const std::size_t units = utf16le.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = bytes::U16(utf16le, 2 * i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
      const char32_t low = bytes::U16(utf16le, 2 * (i + 1));
      if (low >= 0xDC00 && low < 0xE000) {
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // After an unpaired high surrogate the next unit is not skipped but converted by itself.
    AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? replacement : unit);
  }
  return out;
}

} // namespace runtime
