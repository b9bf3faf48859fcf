#pragma once
// The terrain as a picture: hypsometric tint (colour by height) under a hillshade lit from the
// north-west, one pixel per grid node, transparent where there is no terrain.
#include <cairo.h>

#include "plot/Colours.h"
#include "plot/HeightGrid.h"

namespace plot {

/// The factor the relief's tint is lit by for a surface of unit normal (nx, ny, nz), x east, y north,
/// z up: light from the north-west, 45 degrees above the horizon; flat ground is about 1.
double ReliefLight(double nx, double ny, double nz);
/// The relief's colour: the height tint at height (0 lowest, 1 highest, clamped) under light.
Rgb ReliefColour(double height, double light);

/// An ARGB32 image of grid.Layout().columns x rows pixels, pixel (i, j) showing node (i, j); the
/// caller owns it (cairo_surface_destroy). Heights are exaggerated for the shading alone when the
/// terrain is flat against its extent (up to 20 times), so gentle relief still reads. Null when the
/// grid has no terrain or cairo cannot allocate the image.
cairo_surface_t* MakeReliefImage(const HeightGrid& grid);

} // namespace plot
