#include "script/ScriptNumber.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "script/ScriptFormat.h"

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Up to 15 digits form an integer below 2^53 and the divisor is an exact power of ten, so the
// one IEEE division is correctly rounded: the same double strtod gives.
constexpr int kFastPathDigits = 15;

// Decides whether a number that from_chars found out of range overflows (true) or underflows.
// Out of range only happens beyond 1e308 or below 1e-323, so the decimal exponent of the
// leading nonzero digit tells the two apart.
bool Overflows(const char* mantissa, const char* end) {
  long leadingExponent = -1;
  long position = 0;  // exponent of the digit at the cursor, relative to the first digit
  bool found = false;
  const char* p = mantissa;
  long integerDigits = 0;
  for (; IsDigit(*p); ++p) {
    ++integerDigits;
  }
  for (p = mantissa; p != end && (IsDigit(*p) || *p == '.'); ++p) {
    if (*p == '.') {
      continue;
    }
    if (*p != '0') {
      leadingExponent = integerDigits - 1 - position;
      found = true;
      break;
    }
    ++position;
  }
  if (!found) {
    return false;
  }
  for (; p != end && *p != 'e' && *p != 'E'; ++p) {
  }
  long exponent = 0;
  if (p != end) {
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
      ++p;
    }
    for (; p != end; ++p) {
      if (exponent < 1'000'000) {
        exponent = exponent * 10 + (*p - '0');
      }
    }
    if (negative) {
      exponent = -exponent;
    }
  }
  return leadingExponent + exponent >= 0;
}

double ConvertExactly(const char* mantissa, const char* end) {
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(mantissa, end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    return Overflows(mantissa, end) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

}  // namespace

double ParseScriptNumber(const char* field) {
  const char* p = field;
  while (IsScriptSpace(*p)) {
    ++p;
  }
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') {
    ++p;
  }
  const char* mantissa = p;
  std::uint64_t digits = 0;  // may wrap for long digit runs; then only the exact path is used
  int digitCount = 0;
  int fractionDigits = 0;
  for (; IsDigit(*p); ++p, ++digitCount) {
    digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  if (*p == '.') {
    for (++p; IsDigit(*p); ++p, ++fractionDigits) {
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    }
  }
  digitCount += fractionDigits;
  if (digitCount == 0) {
    return 0.0;
  }
  const char* end = p;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '-' || *q == '+') {
      ++q;
    }
    for (; IsDigit(*q); ++q) {
      end = q + 1;
    }
  }
  double value = 0.0;
  if (end == p && digitCount <= kFastPathDigits) {
    value = static_cast<double>(digits) / kExactPowersOfTen[fractionDigits];
  } else {
    value = ConvertExactly(mantissa, end);
  }
  return negative ? -value : value;
}
