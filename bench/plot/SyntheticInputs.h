#pragma once
// Made-up flights and terrains for the plot benchmark and for looking at sheets by eye.
#include <cstddef>

#include "plot/PlotInput.h"

namespace plotbench {

/// Rolling hills over [-500, 500]^2, 0 to about 140 high, as a regular mesh of about triangles
/// triangles (two per quad).
plot::Terrain MakeHills(std::size_t triangles);

/// Height of MakeHills's surface at (x, y).
double HillHeight(double x, double y);

/// A loop over the hills, looking at their middle, with a stretch below the ground at about 40 %
/// of the way and a cut (a jump to another place, looking the other way) at about 70 %.
plot::Flight MakeLoopFlight(std::size_t frames, int firstFrame = 0);

} // namespace plotbench
