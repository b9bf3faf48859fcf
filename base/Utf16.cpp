/*
 * Converts text between UTF-8, UTF-16 and UTF-32, putting U+FFFD in place of what cannot be
 * decoded instead of failing. UTF-8 input goes through DecodeUtf8At, which reports how many bytes
 * to step over, and UTF-8 output goes through AppendUtf8. That function does no checks, so its
 * callers replace surrogates and out-of-range values first.
 */
#include "base/Utf16.h"

namespace base {
namespace {

constexpr char32_t replacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    // The 20 bits left are split into two tens: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c < 0xE000; }

// Decodes one code point starting at text[i] and advances i; malformed input yields U+FFFD.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const Utf8Char c = DecodeUtf8At(text, i);
  i += c.length;
  return c.valid ? c.code : replacement;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The lead byte takes the high bits and the continuation byte the low six: U+00E9 becomes C3
    // A9.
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

/// The i-th little-endian 16-bit unit.
char32_t Unit(std::span<const std::uint8_t> utf16le, std::size_t i) {
  return static_cast<char32_t>(utf16le[2 * i] | (utf16le[2 * i + 1] << 8));
}

} // namespace

Utf8Char DecodeUtf8At(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t extra = 0;
  char32_t c = 0;
  // The smallest code point that needs this many bytes; a smaller result is an overlong form.
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return {replacement, 1, false};
  }
  std::size_t length = 1;
  for (; length <= extra; ++length) {
    // The byte that breaks the sequence is not counted, so decoding resumes on it: E2 41 yields
    // one malformed character of length 1, then 'A'.
    if (at + length >= text.size() || (byte(at + length) & 0xC0) != 0x80) return {replacement, length, false};
    c = (c << 6) | (byte(at + length) & 0x3F);
  }
  // These faults show only once all the bytes are read, so the whole sequence is spanned: C0 80
  // decodes to 0, below 0x80, and is refused with length 2.
  if (c < least || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) return {replacement, length, false};
  return {c, length, true};
}

std::string Utf8FromUtf16(std::span<const std::uint8_t> utf16le) {
  std::string out;
  out.reserve(utf16le.size() / 2);
  const std::size_t units = utf16le.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = Unit(utf16le, i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
      const char32_t low = Unit(utf16le, i + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A high surrogate without its partner is replaced alone; the unit after it is decoded in its
    // own turn.
    AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? replacement : unit);
  }
  return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for any input, since no character takes more UTF-16 units than it has UTF-8 bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) AppendUtf16(out, DecodeUtf8(text, i));
  return out;
}

std::string Utf8FromUtf32(std::u32string_view points) {
  std::string out;
  out.reserve(points.size());
  for (char32_t c : points) AppendUtf8(out, c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c) ? replacement : c);
  return out;
}

std::u32string Utf32FromUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  // DecodeUtf8 advances i by at least one byte even on malformed input, so the loop ends.
  for (std::size_t i = 0; i < text.size();) out += DecodeUtf8(text, i);
  return out;
}

} // namespace base
