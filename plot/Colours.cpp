/*
 * Blends linearly between evenly spaced colour stops; both public ramps share that code and differ
 * only in their table.
 */
#include "plot/Colours.h"

#include <algorithm>
#include <cstddef>

namespace plot {

namespace {

template <std::size_t N>
Rgb Interpolate(const Rgb (&stops)[N], double t) {
  // The negated test also sends NaN to the first stop.
  if (!(t > 0.0)) return stops[0];
  if (t >= 1.0) return stops[N - 1];
  const double at = t * (N - 1);
  // The cap keeps k + 1 inside the table; with five stops t = 0.6 gives at = 2.4, k = 2, f = 0.4.
  const std::size_t k = std::min(static_cast<std::size_t>(at), N - 2);
  const double f = at - static_cast<double>(k);
  const Rgb& a = stops[k];
  const Rgb& b = stops[k + 1];
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

constexpr Rgb Hex(unsigned rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

constexpr Rgb kFrameStops[] = {Hex(0x0d0887), Hex(0x6a00a8), Hex(0xb12a90), Hex(0xe16462), Hex(0xfca636)};
constexpr Rgb kHeightStops[] = {Hex(0x86ad7e), Hex(0xbccb92), Hex(0xe6dcaa), Hex(0xcdb08c), Hex(0xf4f1ec)};

} // namespace

Rgb FrameRamp(double t) { return Interpolate(kFrameStops, t); }

Rgb HeightTint(double t) { return Interpolate(kHeightStops, t); }

} // namespace plot
