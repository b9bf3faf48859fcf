#pragma once
// Little-endian reads from untrusted bytes. Callers check the bounds first; these only assemble.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace runtime::bytes {

inline std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

/// True when [at, at + count) lies within b; safe against overflow.
inline bool Fits(std::span<const std::uint8_t> b, std::uint64_t at, std::uint64_t count) {
  return at <= b.size() && count <= b.size() - at;
}

constexpr std::uint64_t AlignUp4(std::uint64_t v) { return (v + 3) & ~std::uint64_t{3}; }

/// Offset of the zero terminator of the UTF-16 text starting at `at`, if it comes before `end`
/// (which must not exceed b.size()).
inline std::optional<std::size_t> FindUtf16Terminator(std::span<const std::uint8_t> b, std::size_t at,
                                                      std::size_t end) {
  for (std::size_t p = at; p + 2 <= end; p += 2) {
    if (U16(b, p) == 0) {
      return p;
    }
  }
  return std::nullopt;
}

} // namespace runtime::bytes
