#pragma once
// Contour lines of the height grid by marching squares, in grid units (column, row), for the
// caller to map onto the page.
#include <functional>

#include "plot/HeightGrid.h"

namespace plot {

/// One straight piece of a contour inside one grid cell, from (u0, v0) to (u1, v1) in grid units.
/// index says the level is a multiple of indexEvery intervals (drawn heavier).
using ContourSink = std::function<void(float u0, float v0, float u1, float v1, bool index)>;

/// Emits the contours at every multiple of interval between the grid's lowest and highest
/// height. Cells with an empty corner have none; a saddle is split by the cell's mean height.
/// Does nothing when interval is not positive. Segments come unjoined, cell by cell.
void TraceContours(const HeightGrid& grid, double interval, int indexEvery, const ContourSink& sink);

/// A round interval giving about target levels over the grid's height range; 0 for flat or no terrain.
double ContourInterval(const HeightGrid& grid, double target = 12.0);

} // namespace plot
