// Six-decimal text of a double without the general conversion: the same characters as
// std::to_chars(fixed, 6) for angles of every size a flight takes, for the values whose sixth
// decimal is an exact tie, for signed zeros and tiny values, and beyond the integer path.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>
#include <string>

#include "formats/chan/FixedSix.h"

namespace chantest {
namespace {

std::string Library(double v) {
  char text[400];
  return std::string(text, std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6).ptr);
}

std::string Fast(double v) {
  char text[400];
  return std::string(text, chan::AppendFixedSix(text, text + sizeof text, v));
}

TEST(FixedSix, WritesWhatTheLibraryWrites) {
  const double inf = std::numeric_limits<double>::infinity();
  // Exact ties at the sixth decimal: k / 128 for odd k has a 5 in the seventh decimal and nothing
  // after it (k / 2048 ties further down, where the rounding still looks at every digit).
  std::vector<double> values = {0.0, -0.0, 1e-300, -1e-300, 4.9e-324, -4.9e-324, 0.0000005, -0.0000005,
                                0.00000049999999999999, 0.0078125, -0.0078125, 0.0234375, 1.0 / 1024, 3.0 / 2048,
                                179.9999995, 180.0, -180.0, 359.99999949999997, 1e6 + 0.5, 8589934591.9999995,
                                8589934592.0, -8589934592.5, 1e15, 1e300, -1e300, inf, -inf,
                                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min()};
  for (int k = 1; k < 4096; k += 2) values.push_back(k / 128.0), values.push_back(-k / 2048.0);
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> angle(-1000.0, 1000.0);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 300'000; ++i) {
    values.push_back(angle(random));
    // Every exponent below the integer path's bound and above it.
    const double any = std::bit_cast<double>(bits(random));
    int exponent = 0;
    if (std::isfinite(any)) values.push_back(std::ldexp(std::frexp(any, &exponent), static_cast<int>(bits(random) % 90) - 56));
  }
  for (double v : values) ASSERT_EQ(Fast(v), Library(v)) << "value " << std::hexfloat << v;
}

} // namespace
} // namespace chantest
