#pragma once
// Where a flight is not one continuous shot: the places the sheet marks so that a reader sees
// the camera jump rather than a path that seems to fly there.
#include <cstddef>
#include <vector>

#include "plot/PlotInput.h"

namespace plot {

/// Indices k (into flight.frames, k >= 1) with a cut between frames k - 1 and k. A cut is either
/// - a turn: the two view directions are more than 90 degrees apart, or
/// - a jump: the step from k - 1 to k, per frame number, is more than 8 times the median of the
///   up to 8 steps around it (4 before, 4 after) and longer than 2 % of the flight's plan and
///   height extent, so a camera that holds still and then moves off is no cut, and a static shot
///   followed by another static shot elsewhere is.
/// Consecutive entries are compared whatever their frame numbers, so a flight sampled sparsely
/// turns faster between entries than the shot did.
std::vector<std::size_t> FindCuts(const Flight& flight);

} // namespace plot
