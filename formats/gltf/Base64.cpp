#include "formats/gltf/Base64.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

#include "runtime/scene/Ranges.h"

namespace gltf {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Real values are 0 to 63, so 0xFF can't be mistaken for one.
constexpr std::uint8_t kBad = 0xFF;

// The inverse of kAlphabet: 'A' gives 0 and '/' gives 63. '=' stays kBad, so padding left inside
// the text is reported like any other bad character.
constexpr std::array<std::uint8_t, 256> kValue = [] {
  std::array<std::uint8_t, 256> value{};
  value.fill(kBad);
  for (std::uint8_t i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
  return value;
}();

/// A character's 6 bits already in place for the k-th character of a group of four, so that a
/// group is four loads and three ORs; a character that is not Base64 sets bit 24 (kBadBits).
constexpr std::uint32_t kBadBits = 1u << 24;
// The shifts are 18, 12, 6 and 0, so values fill bits 0 to 23 and bit 24 survives the ORs as a
// pure error flag. 'B' (1) as second character becomes 1 << 12.
constexpr std::array<std::array<std::uint32_t, 256>, 4> kShifted = [] {
  std::array<std::array<std::uint32_t, 256>, 4> shifted{};
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < 256; ++c) {
      const std::uint8_t v = kValue[static_cast<std::size_t>(c)];
      shifted[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] =
          v == kBad ? kBadBits : std::uint32_t{v} << (18 - 6 * k);
    }
  }
  return shifted;
}();

Error BadCharacter(std::string_view text, std::size_t at) {
  char shown[8];
  const auto c = static_cast<unsigned char>(text[at]);
  // Control and non-ASCII bytes are shown in hex to keep the message readable; the longest form,
  // "0x1F", fits shown with its terminator.
  if (c >= 0x20 && c < 0x7F) std::snprintf(shown, sizeof shown, "'%c'", c);
  else std::snprintf(shown, sizeof shown, "0x%02X", c);
  return Error{"the Base64 data holds " + std::string(shown) + " at character " + std::to_string(at)};
}

} // namespace

void AppendBase64(std::span<const std::uint8_t> bytes, std::string& out) {
  const std::span<const std::uint8_t> parts[] = {bytes};
  AppendBase64(parts, out);
}

namespace {

/// Writes the Base64 text of bytes [from, to) of the parts taken as one block at p; from is a
/// multiple of three, and a group of one or two bytes at the end (to is the block's end then)
/// gets its padding.
void EncodeRange(std::span<const std::span<const std::uint8_t>> parts, std::size_t from, std::size_t to, char* p) {
  auto group = [&p](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const std::uint32_t v = a << 16 | b << 8 | c;
    *p++ = kAlphabet[v >> 18];
    *p++ = kAlphabet[(v >> 12) & 63];
    *p++ = kAlphabet[(v >> 6) & 63];
    *p++ = kAlphabet[v & 63];
  };
  // Each part's groups of three; the one or two bytes a part ends with start the next group.
  std::uint8_t carry[3];
  std::size_t carried = 0;
  std::size_t partStart = 0;
  for (const auto& whole : parts) {
    const std::size_t partEnd = partStart + whole.size();
    if (partEnd <= from || partStart >= to) {
      partStart = partEnd;
      continue;
    }
    const std::span<const std::uint8_t> part =
        whole.subspan(from > partStart ? from - partStart : 0, std::min(to, partEnd) - std::max(from, partStart));
    partStart = partEnd;
    std::size_t i = 0;
    if (carried > 0) {
      while (carried < 3 && i < part.size()) carry[carried++] = part[i++];
      if (carried < 3) continue;
      group(carry[0], carry[1], carry[2]);
      carried = 0;
    }
    for (; i + 3 <= part.size(); i += 3) group(part[i], part[i + 1], part[i + 2]);
    while (i < part.size()) carry[carried++] = part[i++];
  }
  if (carried > 0) {
    const bool two = carried == 2;
    const std::uint32_t v = std::uint32_t{carry[0]} << 16 | (two ? std::uint32_t{carry[1]} << 8 : 0u);
    *p++ = kAlphabet[v >> 18];
    *p++ = kAlphabet[(v >> 12) & 63];
    *p++ = two ? kAlphabet[(v >> 6) & 63] : '=';
    *p++ = '=';
  }
}

} // namespace

void AppendBase64(std::span<const std::span<const std::uint8_t>> parts, std::string& out) {
  std::size_t total = 0;
  for (const auto& part : parts) total += part.size();
  const std::size_t start = out.size();
  const std::size_t length = (total + 2) / 3 * 4;
  // The text's fresh pages are faulted in on the worker threads, which then write it in ranges of
  // whole groups, each at its own place.
  out.reserve(start + length);
  runtime::PrefaultInRanges(out.data() + start, length);
  out.resize(start + length);
  char* const text = out.data() + start;
  const std::size_t groups = (total + 2) / 3;
  if (groups > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    EncodeRange(parts, 0, total, text);
    return;
  }
  runtime::ForEachRange(static_cast<int>(groups), [&](int begin, int end) {
    const std::size_t from = 3 * static_cast<std::size_t>(begin);
    EncodeRange(parts, from, std::min(total, 3 * static_cast<std::size_t>(end)), text + 4 * static_cast<std::size_t>(begin));
  });
}

Status DecodeBase64(std::string_view text, FileBytes& out) {
  std::size_t length = text.size();
  if (length % 4 == 0) {
    // Padding is dropped only from text whose full length is a multiple of four. "QQ==" shrinks to
    // 2 characters, while in "QQ=" the '=' stays and is reported at offset 2.
    for (int pad = 0; pad < 2 && length > 0 && text[length - 1] == '='; ++pad) --length;
  }
  // A single leftover character carries 6 bits, less than one byte.
  if (length % 4 == 1) return Error{"the Base64 data has " + std::to_string(text.size()) + " characters, which no bytes give"};
  const std::size_t quads = length / 4;
  const std::size_t tail = length % 4;
  out.resize(quads * 3 + (tail == 0 ? 0 : tail - 1));
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::uint8_t* o = out.data();
  // Groups are checked together, and a bad character is looked for only once one turns up.
  std::uint32_t bad = 0;
  for (std::size_t q = 0; q < quads; ++q, in += 4, o += 3) {
    const std::uint32_t v = kShifted[0][in[0]] | kShifted[1][in[1]] | kShifted[2][in[2]] | kShifted[3][in[3]];
    bad |= v;
    o[0] = static_cast<std::uint8_t>(v >> 16);
    o[1] = static_cast<std::uint8_t>(v >> 8);
    o[2] = static_cast<std::uint8_t>(v);
  }
  if ((bad & kBadBits) != 0) {
    for (std::size_t i = 0; i < quads * 4; ++i) {
      if (kValue[static_cast<unsigned char>(text[i])] == kBad) return BadCharacter(text, i);
    }
  }
  // A tail of 2 characters gives one byte and 3 give two; bits beyond those are dropped. "QQ" is
  // 16 << 18 | 16 << 12, whose top byte is 65.
  if (tail > 0) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < tail; ++k) {
      const std::uint8_t x = kValue[in[k]];
      if (x == kBad) return BadCharacter(text, quads * 4 + k);
      v |= std::uint32_t{x} << (18 - 6 * k);
    }
    o[0] = static_cast<std::uint8_t>(v >> 16);
    if (tail == 3) o[1] = static_cast<std::uint8_t>(v >> 8);
  }
  return {};
}

Status DecodeDataUri(std::string_view uri, FileBytes& out) {
  const std::size_t comma = uri.find(',');
  // The shortest accepted form, "data:;base64,", has its comma at index 12; the bound also keeps
  // comma - 7 from wrapping below zero.
  if (comma == std::string_view::npos || comma < 12 || uri.substr(comma - 7, 7) != ";base64") {
    return Error{"a data URI without Base64 data (\"data:...;base64,\")"};
  }
  return DecodeBase64(uri.substr(comma + 1), out);
}

} // namespace gltf
