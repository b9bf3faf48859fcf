#include "script/FixedFormat.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000};

// Below 2^43 the value times 10^6 stays below 2^63, so the rounded digits fit one integer.
constexpr int kFastBiasedExponentLimit = 1023 + 43;

char* PadLeft(char* out, const char* text, std::size_t length, int width) {
  for (std::size_t filled = length; filled < static_cast<std::size_t>(width); ++filled) {
    *out++ = ' ';
  }
  std::memcpy(out, text, length);
  return out + length;
}

// Rounds mantissa * 2^-shift * 10^precision to an integer, half to even, exactly.
std::uint64_t ScaleAndRound(std::uint64_t mantissa, int shift, int precision) {
  const Uint128 scaled = Uint128{mantissa} * kPowersOfTen[precision];
  if (shift > 100) {
    return 0;  // scaled < 2^73 is far below half of 2^shift
  }
  const Uint128 one = 1;
  const auto quotient = static_cast<std::uint64_t>(scaled >> shift);
  const Uint128 remainder = scaled & ((one << shift) - 1);
  const Uint128 half = one << (shift - 1);
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) {
    return quotient + 1;
  }
  return quotient;
}

}  // namespace

char* FormatFixed(char* out, double value, int precision, int width) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7ff) {
    const char* text = fraction != 0 ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
    return PadLeft(out, text, std::strlen(text), width);
  }
  if (biased >= kFastBiasedExponentLimit) {
    char text[kMaxFixedLength];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    return PadLeft(out, text, static_cast<std::size_t>(result.ptr - text), width);
  }
  const std::uint64_t mantissa = biased != 0 ? fraction | (std::uint64_t{1} << 52) : fraction;
  const int shift = biased != 0 ? 1075 - biased : 1074;
  std::uint64_t rounded = ScaleAndRound(mantissa, shift, precision);

  char text[32];
  char* cursor = text + sizeof text;
  for (int i = 0; i < precision; ++i) {
    *--cursor = static_cast<char>('0' + rounded % 10);
    rounded /= 10;
  }
  if (precision > 0) {
    *--cursor = '.';
  }
  do {
    *--cursor = static_cast<char>('0' + rounded % 10);
    rounded /= 10;
  } while (rounded != 0);
  if (negative) {
    *--cursor = '-';
  }
  return PadLeft(out, cursor, static_cast<std::size_t>(text + sizeof text - cursor), width);
}
