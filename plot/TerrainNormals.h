#pragma once
// Normals at the terrain's vertices, for shading that shows hills rather than the facets of a
// coarse mesh: the plan's relief and the views from the camera interpolate them across each
// triangle.
#include <vector>

#include "plot/PlotInput.h"

namespace plot {

/// One unit normal per entry of terrain.positions: the area-weighted sum of the normals of the
/// triangles that meet at the vertex's position, each turned to face up (+Z) since a terrain is
/// seen from above whatever its winding. Vertices at one position share their normal, so a mesh
/// written with its vertices split per face (flat shading) still shades smooth; a crease the mesh
/// means to keep is smoothed too. Triangles with an index past positions or a coordinate that is
/// not finite are left out (RasteriseTerrain reports them); a vertex no triangle uses gets +Z.
std::vector<Point3> SmoothNormals(const Terrain& terrain);

} // namespace plot
