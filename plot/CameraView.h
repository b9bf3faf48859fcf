#pragma once
// What the camera sees at one frame: a small perspective picture of the terrain drawn from the
// camera's position and orientation, shaded as the plan's relief, over a sky down to the horizon.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "plot/PlotInput.h"

namespace plot {

/// The terrain as the views draw it: its triangles, the normals they are shaded with
/// (SmoothNormals) and the heights the tint runs between. Indices and positions must have passed
/// RasteriseTerrain's checks (every index inside positions, every coordinate finite).
struct ViewTerrain {
  const Terrain* terrain = nullptr;
  std::span<const Point3> normals;
  float lowHeight = 0.0f;
  float highHeight = 0.0f;
};

/// A picture: width x height opaque pixels, 0xAARRGGBB, row 0 at the top.
struct ViewPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

/// The picture's sky and the ground beyond the terrain's edge, for telling them from the terrain.
inline constexpr std::uint32_t kViewSkyTop = 0xFF7FA7D6u;
inline constexpr std::uint32_t kViewSkyHorizon = 0xFFD8E6F2u;
inline constexpr std::uint32_t kViewBeyondTerrain = 0xFFB9B4AAu;

/// The camera's view at frame: a pinhole at its position looking along its view direction with its
/// up direction up, frame.horizontalFov across the picture's width, square pixels (so the vertical
/// field of view follows from width over height). Depth by a z-buffer; each pixel the terrain's
/// colour at the nearest surface, interpolated perspective-correct. Where no terrain is seen, the
/// sky above the horizon (a gradient by elevation) and kViewBeyondTerrain below it. nullopt when
/// the frame has no usable view: a zero view or up direction, the two parallel, or a field of view
/// outside (0, pi). width and height from 1 to 4096.
std::optional<ViewPicture> RenderView(const ViewTerrain& terrain, const FlightFrame& frame, int width, int height);

/// The horizon's ends on a picture of width x height for frame, in pixel units (x right, y down,
/// pixel centres at half units), clipped to the picture; nullopt when the horizon is not in it.
struct PictureLine {
  double x0, y0, x1, y1;
};
std::optional<PictureLine> HorizonLine(const FlightFrame& frame, int width, int height);

} // namespace plot
