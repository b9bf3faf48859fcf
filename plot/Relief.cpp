/*
 * Shades a height grid into an image in one pass over its nodes. Each node's slope becomes a unit
 * normal, the normal a light factor, and that factor scales the tint picked by the node's height.
 * The grid's lowest and highest heights set both the tint scale and the slope exaggeration, so a
 * pixel depends on the whole grid's range as well as on its neighbours.
 */
#include "plot/Relief.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plot/Colours.h"
#include "plot/SheetDrawing.h"

namespace plot {

namespace {

/// Light from azimuth 315 degrees (north-west), 45 degrees above the horizon; x east, y north.
constexpr double kLightX = -0.5;
constexpr double kLightY = 0.5;
constexpr double kLightZ = 0.70710678;

} // namespace

double ReliefLight(double nx, double ny, double nz) {
  const double shade = std::max(0.0, nx * kLightX + ny * kLightY + nz * kLightZ);
  // Flat ground (shade 0.71) shows the tint as it is; slopes away from the light darken.
  return 0.42 + 0.82 * shade;
}

Rgb ReliefColour(double height, double light) {
  const Rgb tint = HeightTint(height);
  // Light reaches 1.24 on a slope facing it, so a channel of 0.9 would become 1.116; the clamp
  // keeps it from spilling into the next byte when packed.
  auto channel = [&](double c) { return std::clamp(c * light, 0.0, 1.0); };
  return {channel(tint.r), channel(tint.g), channel(tint.b)};
}

cairo_surface_t* MakeReliefImage(const HeightGrid& grid) {
  if (!grid.HasTerrain()) return nullptr;
  const GridLayout& layout = grid.Layout();
  cairo_surface_t* image = drawing::NewImageSurface(layout.columns, layout.rows);
  if (image == nullptr) return nullptr;
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);

  const double low = grid.MinHeight();
  const double range = grid.MaxHeight() - low;
  const double extent = layout.step * std::max(layout.columns, layout.rows);
  // An extent of 1000 with a range of 50 gives 150 / 50 = 3; a range of 300 gives 0.5, raised to
  // 1, so steep terrain is never flattened.
  const double exaggeration = range > 0.0 ? std::clamp(0.15 * extent / range, 1.0, 20.0) : 1.0;
  // Without slopes in the grid: central differences over two steps; at an empty neighbour, the
  // one-sided difference.
  const double perStep = exaggeration / layout.step;

  for (int j = 0; j < layout.rows; ++j) {
    auto* line = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(j) * stride);
    for (int i = 0; i < layout.columns; ++i) {
      const float h = grid.Node(i, j);
      if (std::isnan(h)) {
        line[i] = 0;
        continue;
      }
      double dzdx = 0.0, dzdy = 0.0;
      if (grid.HasSlopes()) {
        dzdx = grid.SlopeX(i, j) * exaggeration;
        dzdy = grid.SlopeY(i, j) * exaggeration;
      } else {
        // A missing neighbour counts as h itself and adds nothing to the span: with h 10, east 14
        // and no west, the rise is 4 over one step.
        auto at = [&](int ci, int cj) {
          if (ci < 0 || cj < 0 || ci >= layout.columns || cj >= layout.rows) return h;
          const float v = grid.Node(ci, cj);
          return std::isnan(v) ? h : v;
        };
        const float west = at(i - 1, j), east = at(i + 1, j), north = at(i, j - 1), south = at(i, j + 1);
        const int spanX = (i > 0 && !std::isnan(grid.Node(i - 1, j)) ? 1 : 0) +
                          (i + 1 < layout.columns && !std::isnan(grid.Node(i + 1, j)) ? 1 : 0);
        const int spanY = (j > 0 && !std::isnan(grid.Node(i, j - 1)) ? 1 : 0) +
                          (j + 1 < layout.rows && !std::isnan(grid.Node(i, j + 1)) ? 1 : 0);
        dzdx = spanX ? (east - west) * perStep / spanX : 0.0;
        // Rows run southward while y points north, hence north minus south.
        dzdy = spanY ? (north - south) * perStep / spanY : 0.0;
      }
      const double slopeLength = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1.0);
      const double light = ReliefLight(-dzdx / slopeLength, -dzdy / slopeLength, 1.0 / slopeLength);
      const Rgb colour = ReliefColour(range > 0.0 ? (h - low) / range : 0.5, light);
      auto channel = [&](double c) { return static_cast<std::uint32_t>(c * 255.0 + 0.5); };
      // Full alpha makes cairo's premultiplied channels equal the plain ones.
      line[i] = 0xFF000000u | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
    }
  }
  cairo_surface_mark_dirty(image);
  return image;
}

} // namespace plot
