/*
 * Finds the breaks in a flight in two passes over neighbouring frames. The first turns each step
 * into a speed per frame number, so that gaps in the numbering do not look like jumps. The second
 * tests each step for a reversed view or a speed far above the median around it; either is enough,
 * and the indices come out ascending.
 */
#include "plot/Cuts.h"

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

constexpr int kWindow = 4;
constexpr double kJumpFactor = 8.0;
constexpr double kJumpShareOfExtent = 0.02;

double Diagonal(const Flight& flight) {
  double low[3] = {INFINITY, INFINITY, INFINITY};
  double high[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (const FlightFrame& f : flight.frames) {
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], static_cast<double>(f.position[a]));
      high[a] = std::max(high[a], static_cast<double>(f.position[a]));
    }
  }
  return std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
}

} // namespace

std::vector<std::size_t> FindCuts(const Flight& flight) {
  std::vector<std::size_t> cuts;
  const std::size_t n = flight.frames.size();
  if (n < 2) return cuts;

  // speed[k]: the step into frame k per frame number; speed[0] is unused.
  std::vector<double> speed(n, 0.0);
  for (std::size_t k = 1; k < n; ++k) {
    const FlightFrame& a = flight.frames[k - 1];
    const FlightFrame& b = flight.frames[k];
    // Repeated or falling frame numbers count as one frame, which rules out a division by zero.
    const double frames = std::max(1.0, static_cast<double>(b.frame) - a.frame);
    const Point3 d = b.position - a.position;
    speed[k] = std::hypot(double(d.x), double(d.y), double(d.z)) / frames;
  }
  const double minJump = kJumpShareOfExtent * Diagonal(flight);

  std::vector<double> around;
  around.reserve(2 * kWindow);
  for (std::size_t k = 1; k < n; ++k) {
    const FlightFrame& a = flight.frames[k - 1];
    const FlightFrame& b = flight.frames[k];
    const bool turn = DotProd(a.viewDirection, b.viewDirection) < 0.0f;

    bool jump = false;
    const double step = speed[k] * std::max(1.0, static_cast<double>(b.frame) - a.frame);
    if (step > minJump) {
      around.clear();
      // Starts no lower than 1 because speed[0] is not a step.
      const std::size_t from = k > kWindow ? k - kWindow : 1;
      const std::size_t to = std::min(n - 1, k + kWindow);
      for (std::size_t m = from; m <= to; ++m) {
        if (m != k) around.push_back(speed[m]);
      }
      if (around.empty()) {
        jump = false;  // two frames: nothing to compare the one step with
      } else {
        // With eight neighbours this picks the upper middle value: 0, 0, 0, 0, v, v, v, v gives v,
        // so moving off after a hold is no jump, while between two static shots the median is 0
        // and the step counts.
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        jump = speed[k] > kJumpFactor * around[around.size() / 2];
      }
    }
    if (turn || jump) cuts.push_back(k);
  }
  return cuts;
}

} // namespace plot
