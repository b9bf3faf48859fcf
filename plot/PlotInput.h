#pragma once
// What a plot is drawn from: a camera's frames and the terrain under them, both in the host's
// world (Z up, X east, Y north). The caller fills these from a scene; this folder reads no files.
#include <cstdint>
#include <vector>

#include "host/geometry/Point3.h"

namespace plot {

/// One sampled frame of the camera.
struct FlightFrame {
  int frame = 0;
  Point3 position;
  Point3 viewDirection{0.0f, 1.0f, 0.0f}; ///< unit; the wedge and tick are left out when zero
  Point3 upDirection{0.0f, 0.0f, 1.0f};   ///< unit; gives the heading of a camera looking straight down
  float horizontalFov = 0.0f;             ///< radians; no wedge unless in (0, pi)
  float aspect = 1.0f;                    ///< image width over height; the vertical fov follows from it
};

/// The frames in the order they are played; frame numbers must increase strictly.
struct Flight {
  std::vector<FlightFrame> frames;
};

/// A triangle soup: three indices into positions per triangle. May be empty.
struct Terrain {
  std::vector<Point3> positions;
  std::vector<std::uint32_t> indices;
};

} // namespace plot
