#include "plot/NiceNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plot {

namespace {

constexpr double kMantissas[] = {1.0, 2.0, 5.0, 10.0};

bool Usable(double rough) { return std::isfinite(rough) && rough > 0.0; }

/// From this size a label in digits is too long to read beside an axis (a terrain of 1e38 would
/// print 39 digits), and below this step it would need more decimals than a label has: such
/// values are written as a mantissa and a power of ten, "2.5e37".
constexpr double kLargestFixed = 1e9;
constexpr double kSmallestFixedStep = 1e-6;

/// value as "2.5e37", with the mantissa digits the step needs.
std::string Scientific(double value, double step) {
  if (std::fabs(value) < step * 1e-6) return "0";
  const int digits = static_cast<int>(std::floor(std::log10(std::fabs(value))) - std::floor(std::log10(step) + 1e-9));
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                     std::clamp(digits, 0, 15));
  std::string result(text, written.ec == std::errc() ? written.ptr : text);
  // "2.5e+37" as "2.5e37", "3e-07" as "3e-7".
  const std::size_t e = result.find('e');
  if (e == std::string::npos) return result;
  std::string exponent = result.substr(e + 1);
  const bool negative = !exponent.empty() && exponent[0] == '-';
  exponent.erase(0, exponent.find_first_not_of("+-0"));
  return result.substr(0, e + 1) + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
}

} // namespace

double RoundStepAtLeast(double rough) {
  if (!Usable(rough)) return 1.0;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double m : kMantissas) {
    // The small tolerance keeps an exact round input (0.2 read as 0.2000000001) from moving up.
    if (m * power >= rough * (1.0 - 1e-9)) return m * power;
  }
  return 10.0 * power;
}

double RoundStepAtMost(double rough) {
  if (!Usable(rough)) return 1.0;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double best = power;
  for (double m : kMantissas) {
    if (m * power <= rough * (1.0 + 1e-9)) best = m * power;
  }
  return best;
}

double RoundStepNear(double rough) {
  if (!Usable(rough)) return 1.0;
  const double low = RoundStepAtMost(rough);
  const double high = RoundStepAtLeast(rough);
  return rough / low <= high / rough ? low : high;
}

std::string FormatOnStep(double value, double step) {
  if (Usable(step) && std::isfinite(value) &&
      (std::max(std::fabs(value), step) >= kLargestFixed || step < kSmallestFixedStep)) {
    return Scientific(value, step);
  }
  int decimals = 0;
  if (Usable(step)) {
    while (decimals < 9 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) >
                               1e-6 * step * std::pow(10.0, decimals)) {
      ++decimals;
    }
  }
  // to_chars, not printf: labels must not change with the process's locale.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string result(text, written.ec == std::errc() ? written.ptr : text);
  // A value that rounds to zero is shown as 0, never -0.
  bool zero = true;
  for (char c : result) {
    if (c >= '1' && c <= '9') zero = false;
  }
  if (zero && !result.empty() && result[0] == '-') result.erase(0, 1);
  return result;
}

} // namespace plot
