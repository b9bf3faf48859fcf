#include "plot/NiceNumber.h"

#include <cmath>
#include <charconv>

namespace plot {

namespace {

constexpr double kMantissas[] = {1.0, 2.0, 5.0, 10.0};

bool Usable(double rough) { return std::isfinite(rough) && rough > 0.0; }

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
