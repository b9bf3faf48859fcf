#include "script/FixedFormat.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint64_t kPowersOfTen[] = {1,
                                          10,
                                          100,
                                          1'000,
                                          10'000,
                                          100'000,
                                          1'000'000,
                                          10'000'000,
                                          100'000'000,
                                          1'000'000'000,
                                          10'000'000'000,
                                          100'000'000'000,
                                          1'000'000'000'000,
                                          10'000'000'000'000};

// Below 2^43 the value times 10^6 stays below 2^63, so the rounded digits fit one integer
// with at most 13 integer digits.
constexpr int kFastBiasedExponentLimit = 1023 + 43;
constexpr int kMaxIntegerDigits = 13;

// Two ASCII digits for each number below 100.
constexpr auto kDigitPairs = [] {
  struct Table {
    char pairs[200];
  } table{};
  for (int i = 0; i < 100; ++i) {
    table.pairs[2 * i] = static_cast<char>('0' + i / 10);
    table.pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return table;
}();

char* PadLeft(char* out, const char* text, std::size_t length, int width) {
  for (std::size_t filled = length; filled < static_cast<std::size_t>(width); ++filled) {
    *out++ = ' ';
  }
  std::memcpy(out, text, length);
  return out + length;
}

// Infinities, NaNs and values of 2^43 and more: rare, so kept out of the fast path's frame.
template <int Precision>
[[gnu::noinline]] char* FormatUncommon(char* out, double value, int width) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  if (((bits >> 52) & 0x7ff) == 0x7ff) {
    const bool negative = (bits >> 63) != 0;
    const bool nan = (bits & ((std::uint64_t{1} << 52) - 1)) != 0;
    const char* text = nan ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
    return PadLeft(out, text, std::strlen(text), width);
  }
  char text[kMaxFixedLength];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, Precision);
  return PadLeft(out, text, static_cast<std::size_t>(result.ptr - text), width);
}

// Rounds mantissa * 2^-shift * 10^Precision to an integer, half to even, exactly.
template <int Precision>
std::uint64_t ScaleAndRound(std::uint64_t mantissa, int shift) {
  // mantissa < 2^53: with two decimals the product fits 64 bits, with six it needs 128.
  using Wide = std::conditional_t<(Precision <= 2), std::uint64_t, Uint128>;
  constexpr int kProductBits = Precision <= 2 ? 60 : 73;
  if (shift > kProductBits) {
    return 0;  // the product is below half of 2^shift
  }
  const Wide scaled = Wide{mantissa} * kPowersOfTen[Precision];
  // Adding half less one, and one more when the truncated quotient is odd, carries into the
  // quotient exactly when the remainder is above half, or is half and the quotient odd.
  const Wide halfLessOne = (Wide{1} << (shift - 1)) - 1;
  const Wide odd = (scaled >> shift) & 1;
  return static_cast<std::uint64_t>((scaled + halfLessOne + odd) >> shift);
}

int DigitCount(std::uint64_t n) {
  int count = 1;
  for (int i = 1; i < kMaxIntegerDigits; ++i) {
    count += n >= kPowersOfTen[i];
  }
  return count;
}

// The eight decimal digits of n < 10^8 as byte values 0-9, the first at the lowest address.
std::uint64_t EightDigitValues(std::uint64_t n) {
  const std::uint64_t merged = n / 10'000 | (n % 10'000) << 32;
  const std::uint64_t hundredsHigh = ((merged * 10486) >> 20) & (std::uint64_t{0x7f} << 32 | 0x7f);
  const std::uint64_t hundreds = ((merged - 100 * hundredsHigh) << 16) + hundredsHigh;
  std::uint64_t tens = ((hundreds * 103) >> 10) & 0x000f000f000f000f;
  return tens + ((hundreds - 10 * tens) << 8);
}

// "%10.2f" for a value whose text fits the 10 characters (integer below 10^7, or 10^6 when
// negative): the integer part and its sign as one 8-byte word (7 positions and the point), the
// decimals from the pair table. The leading zeros of the digit word become the blanks, so the
// digit count needs no comparisons against powers of ten.
char* WriteSlot(char* out, std::uint64_t integer, unsigned hundredths, bool negative) {
  // Digit values 0-9, the most significant first; the top one (always zero here) shifted out.
  const std::uint64_t digits = EightDigitValues(integer) >> 8;
  // Leading zero digits, at most 6 so that zero keeps its one "0".
  const int lead = std::countr_zero(digits | std::uint64_t{1} << 48) >> 3;
  std::uint64_t word = digits | 0x0030303030303030 | std::uint64_t{'.'} << 56;
  const std::uint64_t leadMask = (std::uint64_t{1} << (8 * lead)) - 1;
  word = (word & ~leadMask) | (0x2020202020202020 & leadMask);
  // The sign goes over the last blank without a branch: signs of a camera path's values
  // follow no pattern a branch predictor could learn. Negative values have lead >= 1.
  word ^= ((-std::uint64_t{negative} & std::uint64_t{'-' ^ ' '}) << (8 * lead)) >> 8;
  std::memcpy(out, &word, sizeof word);
  std::memcpy(out + 8, &kDigitPairs.pairs[2 * hundredths], 2);
  return out + 10;
}

// Writes the decimal digits of `n` so that they end just before `end`; `count` of them.
void WriteDigitsBackwards(char* end, std::uint64_t n, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, &kDigitPairs.pairs[2 * (n % 100)], 2);
    n /= 100;
  }
  if (count == 1) {
    end[-1] = static_cast<char>('0' + n);
  }
}

// Any value below 2^43 from its digits rounded to Precision decimals: the blanks first, with
// one fixed-size store, then the number right-aligned over them.
template <int Precision, int Width>
char* WriteRounded(char* out, std::uint64_t rounded, bool negative) {
  constexpr std::uint64_t kScale = kPowersOfTen[Precision];
  const std::uint64_t integer = rounded / kScale;
  const int integerDigits = DigitCount(integer);
  const int length = static_cast<int>(negative) + integerDigits + (Precision > 0 ? Precision + 1 : 0);
  std::memset(out, ' ', 16);
  char* end = out + (length < Width ? Width : length);
  char* cursor = end;
  if constexpr (Precision > 0) {
    cursor -= Precision;
    WriteDigitsBackwards(end, rounded % kScale, Precision);
    *--cursor = '.';
  }
  WriteDigitsBackwards(cursor, integer, integerDigits);
  if (negative) {
    cursor[-integerDigits - 1] = '-';
  }
  return end;
}

// "%.6f" for a value whose integer part is below 10^8: the sign, the integer digits and the
// decimals each stored as one 8-byte word, so that no loop or branch depends on the digit
// count. Writes up to 8 bytes past the returned end.
char* WriteSixDecimals(char* out, std::uint64_t integer, std::uint64_t millionths, bool negative) {
  *out = '-';
  out += negative;
  const std::uint64_t digits = EightDigitValues(integer);
  // Leading zero digits, at most 7 so that zero keeps its one "0".
  const int lead = std::countr_zero(digits | std::uint64_t{1} << 56) >> 3;
  const std::uint64_t integerWord = (digits | 0x3030303030303030) >> (8 * lead);
  std::memcpy(out, &integerWord, sizeof integerWord);
  out += 8 - lead;
  // Eight digits of which the first two are zero: the point goes over the second.
  const std::uint64_t decimals = (EightDigitValues(millionths) | 0x3030303030303030) >> 8;
  const std::uint64_t decimalsWord = (decimals & ~std::uint64_t{0xff}) | '.';
  std::memcpy(out, &decimalsWord, sizeof decimalsWord);
  return out + 7;
}

// WriteRounded for the values the one-word paths do not take (wide "%10.2f" values, "%.6f"
// values of 10^8 and more): rare, so out of the fast paths' frame.
template <int Precision, int Width>
[[gnu::noinline]] char* WriteRoundedWide(char* out, std::uint64_t rounded, bool negative) {
  return WriteRounded<Precision, Width>(out, rounded, negative);
}

}  // namespace

template <int Precision, int Width>
char* FormatFixed(char* out, double value) {
  static_assert(Precision >= 0 && Precision <= 6 && Width >= 0 && Width <= 16);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased >= kFastBiasedExponentLimit) {
    return FormatUncommon<Precision>(out, value, Width);
  }
  const bool negative = (bits >> 63) != 0;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t mantissa = biased != 0 ? fraction | (std::uint64_t{1} << 52) : fraction;
  const int shift = biased != 0 ? 1075 - biased : 1074;
  const std::uint64_t rounded = ScaleAndRound<Precision>(mantissa, shift);
  if constexpr (Precision == 2 && Width == 10) {
    const std::uint64_t integer = rounded / 100;
    if (integer < (negative ? 1'000'000u : 10'000'000u)) [[likely]] {
      return WriteSlot(out, integer, static_cast<unsigned>(rounded % 100), negative);
    }
    return WriteRoundedWide<Precision, Width>(out, rounded, negative);
  } else if constexpr (Precision == 6 && Width == 0) {
    const std::uint64_t integer = rounded / 1'000'000;
    if (integer < 100'000'000u) [[likely]] {
      return WriteSixDecimals(out, integer, rounded % 1'000'000, negative);
    }
    return WriteRoundedWide<Precision, Width>(out, rounded, negative);
  } else {
    return WriteRounded<Precision, Width>(out, rounded, negative);
  }
}

template char* FormatFixed<2, 10>(char* out, double value);
template char* FormatFixed<6, 0>(char* out, double value);
