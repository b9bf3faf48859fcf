#include "formats/chan/FixedSix.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace chan {
namespace {

/// Magnitudes below this (2^33, about 8.6e9) take the exact integer path: value * 10^6 then fits
/// 128 bits with room, and nothing a flight's angles reach is larger.
constexpr double kIntegerPathBelow = 8589934592.0;

__extension__ using Wide = unsigned __int128; // GCC's and Clang's 128-bit integer

} // namespace

// A finite double is m * 2^e exactly (m < 2^53). Below 2^33, e < -19, and value * 10^6 is
// (m * 10^6) / 2^-e: its quotient q and remainder r in 128-bit integers, q rounded half to even
// on r, are the six-decimal digits the exact value rounds to, which is what std::to_chars writes.
char* AppendFixedSix(char* out, char* end, double value) {
  if (!(std::fabs(value) < kIntegerPathBelow)) return std::to_chars(out, end, value, std::chars_format::fixed, 6).ptr;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int shift = biased == 0 ? 1074 : 1075 - biased; // value = m / 2^shift, shift > 19
  Wide q = 0;
  if (shift < 128) {
    const Wide scaled = static_cast<Wide>(m) * 1000000u;
    q = scaled >> shift;
    const Wide r = scaled & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (r > half || (r == half && (q & 1) != 0)) ++q;
  } // else value * 10^6 < 2^73 / 2^128: it rounds to 0
  if ((bits >> 63) != 0) *out++ = '-';
  const auto digits = static_cast<std::uint64_t>(q);
  out = std::to_chars(out, end, digits / 1000000).ptr;
  *out++ = '.';
  std::uint64_t decimals = digits % 1000000;
  for (int i = 5; i >= 0; --i) {
    out[i] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return out + 6;
}

} // namespace chan
