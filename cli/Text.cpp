#include "cli/Text.h"

#include <cstdint>
#include <cstdio>

#include "base/Utf16.h"

namespace cli {
namespace {

/// The length of the valid UTF-8 sequence at text[at], with its code point; 0 when the bytes there
/// are no complete, valid sequence.
std::size_t Sequence(std::string_view text, std::size_t at, std::uint32_t& code) {
  const base::Utf8Char c = base::DecodeUtf8At(text, at);
  code = c.code;
  return c.valid ? c.length : 0;
}

void AppendHex(std::string& out, const char* format, unsigned value) {
  char text[12];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

} // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = Sequence(text, at, code);
    if (length == 0) {
      AppendHex(out, "\\x%02x", static_cast<unsigned char>(text[at]));
      // Only one byte is skipped, so a valid character right after a stray byte is still kept.
      ++at;
      continue;
    }
    switch (code) {
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\0': out += "\\0"; break;
    default:
      if (code < 0x20 || code == 0x7F) {
        AppendHex(out, "\\x%02x", code);
      } else if (code >= 0x80 && code < 0xA0) {
        AppendHex(out, "\\u%04x", code);
      } else {
        out.append(text, at, length);
      }
    }
    at += length;
  }
  return out;
}

// Without a NUL, find returns npos and substr keeps the whole name.
std::string_view DialogName(std::string_view name) { return name.substr(0, name.find('\0')); }

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = Sequence(text, at, code);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string_view WithoutIncompleteTail(std::string_view text) {
  // A sequence is at most 4 bytes: look back over at most 3 continuation bytes for its lead.
  std::size_t lead = text.size();
  for (std::size_t back = 0; back < 4 && lead > 0; ++back) {
    --lead;
    const unsigned char c = static_cast<unsigned char>(text[lead]);
    if ((c & 0xC0) != 0x80) {
      if (c < 0x80) return text;  // ASCII ends the text: nothing was cut
      std::uint32_t code = 0;
      // For "ab" followed by E2 82, lead is 2 and Sequence returns 0 instead of 2, so "ab" is
      // left.
      return Sequence(text, lead, code) == text.size() - lead ? text : text.substr(0, lead);
    }
  }
  // Reached for an empty text or when the bytes looked at are all continuation bytes; the text
  // then stays as it is.
  return text;
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  // Continuation bytes are not counted, so a two-byte character adds 1.
  for (unsigned char c : text) width += (c & 0xC0) != 0x80 ? 1 : 0;
  return width;
}

} // namespace cli
