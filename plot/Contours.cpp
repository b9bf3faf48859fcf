#include "plot/Contours.h"

#include <algorithm>
#include <cmath>

#include "plot/NiceNumber.h"

namespace plot {

namespace {

// Corner order around a cell: 0 top left (i, j), 1 top right, 2 bottom right, 3 bottom left.
// Edge e joins corners e and (e + 1) % 4: 0 top, 1 right, 2 bottom, 3 left.
constexpr float kCornerU[4] = {0, 1, 1, 0};
constexpr float kCornerV[4] = {0, 0, 1, 1};

// The edge pairs each case joins; -1 ends a list. Cases 5 and 10 (saddles) are decided below.
constexpr signed char kCases[16][4] = {
    {-1, -1, -1, -1}, {3, 0, -1, -1}, {0, 1, -1, -1}, {3, 1, -1, -1},
    {1, 2, -1, -1},   {3, 0, 1, 2},   {0, 2, -1, -1}, {3, 2, -1, -1},
    {2, 3, -1, -1},   {0, 2, -1, -1}, {0, 1, 2, 3},   {1, 2, -1, -1},
    {1, 3, -1, -1},   {0, 1, -1, -1}, {3, 0, -1, -1}, {-1, -1, -1, -1},
};

} // namespace

double ContourInterval(const HeightGrid& grid, double target) {
  const double range = grid.MaxHeight() - grid.MinHeight();
  if (!grid.HasTerrain() || !(range > 0.0)) return 0.0;
  return RoundStepAtLeast(range / target);
}

void TraceContours(const HeightGrid& grid, double interval, int indexEvery, const ContourSink& sink) {
  if (!(interval > 0.0) || !grid.HasTerrain()) return;
  // Level numbers must fit a long long; heights that far from zero against their range carry no
  // contours worth drawing.
  const double farthest = std::max(std::fabs(grid.MinHeight()), std::fabs(grid.MaxHeight()));
  if (farthest / interval > 1e15) return;
  const GridLayout& layout = grid.Layout();
  for (int j = 0; j + 1 < layout.rows; ++j) {
    for (int i = 0; i + 1 < layout.columns; ++i) {
      const float h[4] = {grid.Node(i, j), grid.Node(i + 1, j), grid.Node(i + 1, j + 1), grid.Node(i, j + 1)};
      if (std::isnan(h[0]) || std::isnan(h[1]) || std::isnan(h[2]) || std::isnan(h[3])) continue;
      const float low = std::min(std::min(h[0], h[1]), std::min(h[2], h[3]));
      const float high = std::max(std::max(h[0], h[1]), std::max(h[2], h[3]));
      // Levels L with low < L <= high cross the cell (a corner counts as above when h >= L).
      const long long first = static_cast<long long>(std::floor(low / interval)) + 1;
      const long long last = static_cast<long long>(std::floor(high / interval));
      for (long long m = first; m <= last; ++m) {
        const float level = static_cast<float>(m * interval);
        const int code = (h[0] >= level ? 1 : 0) | (h[1] >= level ? 2 : 0) | (h[2] >= level ? 4 : 0) |
                         (h[3] >= level ? 8 : 0);
        if (code == 0 || code == 15) continue;
        const signed char* pairs = kCases[code];
        signed char saddle[4];
        if (code == 5 || code == 10) {
          // A centre above the level joins the two high corners, so the lines cut off the low
          // ones; below it, they cut off the high ones.
          const bool centreHigh = (h[0] + h[1] + h[2] + h[3]) / 4.0f >= level;
          const bool cutOddCorners = centreHigh == (code == 5);
          const signed char aroundOdd[4] = {0, 1, 2, 3};   // around corners 1 and 3
          const signed char aroundEven[4] = {3, 0, 1, 2};  // around corners 0 and 2
          std::copy_n(cutOddCorners ? aroundOdd : aroundEven, 4, saddle);
          pairs = saddle;
        }
        for (int p = 0; p < 4 && pairs[p] >= 0; p += 2) {
          float u[2], v[2];
          for (int e = 0; e < 2; ++e) {
            const int edge = pairs[p + e];
            const int a = edge, b = (edge + 1) % 4;
            const float t = (level - h[a]) / (h[b] - h[a]);
            u[e] = static_cast<float>(i) + kCornerU[a] + t * (kCornerU[b] - kCornerU[a]);
            v[e] = static_cast<float>(j) + kCornerV[a] + t * (kCornerV[b] - kCornerV[a]);
          }
          sink(u[0], v[0], u[1], v[1], indexEvery > 0 && m % indexEvery == 0);
        }
      }
    }
  }
}

} // namespace plot
