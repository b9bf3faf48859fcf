#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace runtime {

/// UTF-8 for UTF-16LE bytes (an odd last byte is ignored; an unpaired surrogate becomes U+FFFD).
std::string Utf8FromUtf16(std::span<const std::uint8_t> utf16le);

} // namespace runtime
