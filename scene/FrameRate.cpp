#include "scene/FrameRate.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numeric>

#include "runtime/scene/Ranges.h"

namespace scene {
namespace {

/// The whole rates N whose N*1000/1001 the host keeps by conforming: film, video and their doubles.
constexpr int kThousandthRates[] = {24, 30, 48, 60, 120};

/// 2^(ilogb(f) - 23), the spacing of floats at f, for a normal f; read from f's exponent bits
/// rather than through ilogb and ldexp, which cost more than the rest of OnFrame together. An
/// infinity gives 2^105 here, and no frame test of it passes whatever the tolerance.
double FloatSpacing(float f) {
  const int exponent = static_cast<int>((std::bit_cast<std::uint32_t>(f) >> 23) & 0xFFu) - 127;
  return std::bit_cast<double>(static_cast<std::uint64_t>(exponent - 23 + 1023) << 52);
}

/// How far from a frame, in frames, a time may lie and still count as on it: a thousandth of a
/// frame, or four float ulps of the time when that is more (long animations).
double Tolerance(float seconds, double fps) {
  return std::max(1e-3, 4.0 * FloatSpacing(std::max(std::fabs(seconds), 1e-30f)) * fps);
}

bool IsWholeRate(long long fps) { return fps >= 1 && fps <= base::kTicksPerSecond && base::kTicksPerSecond % fps == 0; }

template <class T>
bool ParseWhole(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

} // namespace

double FrameRate::SecondsAtTick(double ticks) const {
  return ticks * seconds / (static_cast<double>(frames) * TicksPerFrame());
}

double FrameRate::TicksAtSecond(double s) const {
  return s * (static_cast<double>(frames) * TicksPerFrame()) / seconds;
}

std::string FrameRate::Text() const {
  if (Whole()) return std::to_string(frames);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", PerSecond());
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

bool IsValidRate(FrameRate rate) {
  if (rate.Whole()) return IsWholeRate(rate.frames);
  if (rate.seconds != 1001 || rate.frames % 1000 != 0) return false;
  return std::find(std::begin(kThousandthRates), std::end(kThousandthRates), rate.frames / 1000) !=
         std::end(kThousandthRates);
}

std::optional<FrameRate> ParseFrameRate(std::string_view text) {
  if (const auto slash = text.find('/'); slash != std::string_view::npos) {
    long long frames = 0, seconds = 0;
    if (!ParseWhole(text.substr(0, slash), frames) || !ParseWhole(text.substr(slash + 1), seconds) || frames <= 0 ||
        seconds <= 0 || frames > std::numeric_limits<int>::max() || seconds > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    const long long d = std::gcd(frames, seconds);
    const FrameRate rate(static_cast<int>(frames / d), static_cast<int>(seconds / d));
    if (IsValidRate(rate)) return rate;
    return std::nullopt;
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0.0) {
    return std::nullopt;
  }
  if (value == std::floor(value)) {
    if (IsWholeRate(static_cast<long long>(std::min(value, 1e9)))) return FrameRate(static_cast<int>(value));
    return std::nullopt;
  }
  for (int n : kThousandthRates) {
    if (std::fabs(value - n * 1000.0 / 1001.0) < 0.005) return FrameRate(n * 1000, 1001);
  }
  return std::nullopt;
}

std::string AcceptedRates() {
  std::string list;
  for (int fps = 1; fps <= base::kTicksPerSecond; ++fps) {
    if (IsWholeRate(fps)) list += (list.empty() ? "" : ", ") + std::to_string(fps);
  }
  list += " (whole numbers that divide 4800 ticks a second), and";
  for (int n : kThousandthRates) {
    const FrameRate rate(n * 1000, 1001);
    list += std::string(n == kThousandthRates[0] ? " " : ", ") + rate.Text() + " (" + std::to_string(rate.frames) + "/1001)";
  }
  return list;
}

bool OnFrame(float seconds, FrameRate rate) {
  const double fps = rate.PerSecond();
  const double frames = static_cast<double>(seconds) * fps;
  return std::fabs(frames - std::round(frames)) <= Tolerance(seconds, fps);
}

FrameRate ChooseRate(std::span<const std::span<const float>> times) {
  bool any = false;
  for (const auto& list : times) any = any || !list.empty();
  if (!any) return base::kDefaultFramesPerSecond;
  for (const FrameRate& rate : kCandidateRates) {
    bool all = true;
    for (const auto& list : times) {
      // A rate that is not the file's fails at one of the first keys; the one that is, on ranges.
      const std::size_t early = std::min<std::size_t>(list.size(), 64);
      const auto offFrame = [&](std::size_t k) { return !OnFrame(list[k], rate); };
      all = std::none_of(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(early),
                         [&](float t) { return !OnFrame(t, rate); }) &&
            runtime::FirstInRanges(list.size(), offFrame) == list.size();
      if (!all) break;
    }
    if (all) return rate;
  }
  return base::kDefaultFramesPerSecond;
}

double TicksOf(float seconds, FrameRate rate) {
  const double frames = static_cast<double>(seconds) * rate.PerSecond();
  return OnFrame(seconds, rate) ? std::round(frames) * rate.TicksPerFrame() : std::round(rate.TicksAtSecond(seconds));
}

Result<TimeValue> SecondsToTicks(float seconds, FrameRate rate) {
  const int tpf = rate.TicksPerFrame();
  const double ticks = TicksOf(seconds, rate);
  // Keep a frame of room at both ends, so that a walk over frames never overflows.
  if (!base::FitsTicks(ticks, tpf)) {
    const double limit = static_cast<double>(base::kLastTick - tpf);
    return Error{"key time " + std::to_string(seconds) + " s is beyond the host's time range (about " +
                 std::to_string(static_cast<long long>(rate.SecondsAtTick(limit))) + " s)"};
  }
  return static_cast<TimeValue>(ticks);
}

Interval RoundOutToFrames(TimeValue first, TimeValue last, int tpf) {
  const auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const long long lo = floorDiv(first, tpf) * tpf;
  const long long hi = -floorDiv(-static_cast<long long>(last), tpf) * tpf;
  return Interval(static_cast<TimeValue>(lo), static_cast<TimeValue>(hi));
}

} // namespace scene
