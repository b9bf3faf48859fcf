/*
 * Tests ParseScriptNumber, which reads the longest decimal number at the start of a text and gives
 * 0.0 if there is none. A table fixes the grammar, the rounding and the limits of double, and two
 * seeded random tests compare it with strtod. SameBits decides equality throughout, so the sign of
 * a zero counts.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "script/ScriptNumber.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Bit equality, so that -0.0 and 0.0 differ.
testing::AssertionResult SameBits(const std::string& text, double actual, double expected) {
  if (std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(expected)) {
    return testing::AssertionSuccess();
  }
  // Hexfloat shows the exact value, so doubles that differ in the last bit also print differently.
  return testing::AssertionFailure() << "\"" << text << "\" read " << std::hexfloat << actual << ", expected "
                                     << expected;
}

struct NumberCase {
  const char* text;
  double value;
};

TEST(ParseScriptNumber, ReadsTheLongestDecimalPrefix) {
  // An exponent without digits is not part of the number, so "1e+x" is 1, and "0x10" stops at the
  // x. Ties go to even: 9007199254740993 is 2^53 + 1 and becomes 2^53. The two values near
  // 2.47e-324 lie on either side of half the smallest denormal, so one gives zero and the other
  // the denormal. Range depends on digits and exponent together: 0.000000001e317 is 1e308, which
  // fits, though 1e317 would not.
  const NumberCase cases[] = {
      {"0", 0.0},
      {"1.5", 1.5},
      {"-2.25", -2.25},
      {"+3", 3.0},
      {" \t\n\v\f\r7", 7.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"-.5e1", -5.0},
      {"1e3", 1000.0},
      {"1E-2", 0.01},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1e+x", 1.0},
      {"2.5e-", 2.5},
      {"12abc", 12.0},
      {"1,5", 1.0},
      {"  -0.00", -0.0},
      {"-0", -0.0},
      {"abc", 0.0},
      {"", 0.0},
      {"-", 0.0},
      {".", 0.0},
      {"-.e5", 0.0},
      {"- 5", 0.0},
      {"0x10", 0.0},
      {"inf", 0.0},
      {"-inf", 0.0},
      {"nan", 0.0},
      {"infinity", 0.0},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e99999999999999999999", kInf},
      {"1e-99999999999999999999", 0.0},
      {"0e99999", 0.0},
      {"0.00000e-99999", 0.0},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"2.4703282292062327e-324", 0.0},
      {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
      {"2.2250738585072014e-308", DBL_MIN},
      {"1.7976931348623158e308", DBL_MAX},
      {"1.7976931348623159e308", kInf},
      {"0.000000001e317", 1e308},
      {"100000000000e-334", 1e-323},
      {"9007199254740993", 9007199254740992.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"000000000000000000000001.5", 1.5},
      {".000000000000000000000000000001e30", 1.0},
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
      {"999999.995", 999999.995},
      {"    100.00", 100.0},
      {"     -0.25", -0.25},
  };
  for (const NumberCase& c : cases) {
    EXPECT_TRUE(SameBits(c.text, ParseScriptNumber(c.text), c.value));
  }
}

// strtod in the "C" locale is the reference for every decimal text, in and out of range.
TEST(ParseScriptNumber, AgreesWithStrtodOnRandomDecimalText) {
  std::mt19937_64 random(7);
  char text[128];
  for (int i = 0; i < 200000; ++i) {
    std::string s;
    // One draw settles both whether there is a sign and which one it is.
    const auto pick = random();
    if (pick % 3 == 0) {
      s += (pick / 3) % 2 == 0 ? "-" : "+";
    }
    // Up to 20 digits before the point and 25 after it go well past the 17 that identify a double,
    // so rounding of long texts is covered. Both counts can be 0, leaving texts such as "-." that
    // hold no number.
    const int integerDigits = static_cast<int>(random() % 21);
    for (int d = 0; d < integerDigits; ++d) {
      s += static_cast<char>('0' + random() % 10);
    }
    if (random() % 4 != 0) {
      s += '.';
      const int fractionDigits = static_cast<int>(random() % 26);
      for (int d = 0; d < fractionDigits; ++d) {
        s += static_cast<char>('0' + random() % 10);
      }
    }
    if (random() % 3 == 0) {
      // Exponents from -350 to 349 reach overflow as well as denormals and zero.
      std::snprintf(text, sizeof text, "e%d", static_cast<int>(random() % 700) - 350);
      s += text;
    }
    EXPECT_TRUE(SameBits(s, ParseScriptNumber(s.c_str()), std::strtod(s.c_str(), nullptr)));
  }
}

// The texts the writer produces, and shortest round-trip texts of random doubles.
TEST(ParseScriptNumber, AgreesWithStrtodOnFormattedDoubles) {
  std::mt19937_64 random(11);
  // The largest double has 309 digits before the point; with a sign, the point and six decimals
  // that is 317 characters.
  char text[400];
  for (int i = 0; i < 200000; ++i) {
    // Even rounds take random bit patterns, which spread over the exponents and include the
    // infinities and NaNs skipped below. Odd rounds scale a 53-bit integer, which a double holds
    // exactly, by 2^-70 to 2^9.
    const double value = i % 2 == 0 ? std::bit_cast<double>(random())
                                    : std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 70);
    if (!std::isfinite(value)) {
      continue;
    }
    for (const char* format : {"%10.2f", "%.17g", "%.6f"}) {
      std::snprintf(text, sizeof text, format, value);
      ASSERT_TRUE(SameBits(text, ParseScriptNumber(text), std::strtod(text, nullptr)));
    }
  }
}

}  // namespace
