#include "plot/HeightGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

namespace plot {

namespace {

constexpr float kEmpty = std::numeric_limits<float>::quiet_NaN();

/// A vertex in grid units: u along columns, v along rows.
struct GridVertex {
  double u, v, z;
};

// Ties in v are broken by u, so the two ends of a level edge also have a fixed order.
bool Above(const GridVertex& a, const GridVertex& b) { return a.v < b.v || (a.v == b.v && a.u < b.u); }

/// The edge's u at row v. Both triangles on an edge order its ends the same way (by Above), so
/// they compute the same value and a node on the edge falls inside both spans.
double EdgeU(const GridVertex& top, const GridVertex& bottom, double v) {
  // A level edge has no single u at its row; returning an end also avoids dividing by zero.
  if (bottom.v == top.v) return top.u;
  return top.u + (v - top.v) * (bottom.u - top.u) / (bottom.v - top.v);
}

std::string Describe(const Point3& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

} // namespace

HeightGrid::HeightGrid(const GridLayout& layout)
    : layout_(layout), heights_(static_cast<std::size_t>(std::max(layout.columns, 0)) * std::max(layout.rows, 0), kEmpty) {}

void HeightGrid::Finish() {
  covered_ = 0;
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  for (float h : heights_) {
    if (std::isnan(h)) continue;
    ++covered_;
    low = std::min(low, h);
    high = std::max(high, h);
  }
  // With no covered node, low and high are still infinite, so both limits become 0 instead.
  minHeight_ = covered_ ? low : 0.0f;
  maxHeight_ = covered_ ? high : 0.0f;
}

std::optional<float> HeightGrid::HeightAt(double x, double y) const {
  if (layout_.columns < 2 || layout_.rows < 2) return std::nullopt;
  // Rows grow as y falls, hence the reversed subtraction. With x0 = 100, y0 = 500 and step = 10,
  // the point (125, 480) is at u = 2.5, v = 2.
  const double u = (x - layout_.x0) / layout_.step;
  const double v = (layout_.y0 - y) / layout_.step;
  // Written as a negated test so that a NaN coordinate is rejected as well; it also keeps the
  // casts below in range.
  if (!(u >= 0.0 && v >= 0.0 && u <= layout_.columns - 1 && v <= layout_.rows - 1)) return std::nullopt;
  // A point exactly on the last column or row uses the cell before it, with fu or fv equal to 1,
  // so that i + 1 and j + 1 stay inside the grid.
  const int i = std::min(static_cast<int>(u), layout_.columns - 2);
  const int j = std::min(static_cast<int>(v), layout_.rows - 2);
  const double fu = u - i;
  const double fv = v - j;
  const float corners[4] = {Node(i, j), Node(i + 1, j), Node(i, j + 1), Node(i + 1, j + 1)};
  const double weights[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
  double sum = 0.0;
  double weight = 0.0;
  bool any = false;
  for (int k = 0; k < 4; ++k) {
    if (std::isnan(corners[k])) continue;
    any = true;
    // Dividing by the summed weight makes up for empty corners: at a cell's centre with only
    // heights 10 and 20 defined, 0.25 * 10 + 0.25 * 20 = 7.5, and 7.5 / 0.5 = 15.
    sum += weights[k] * corners[k];
    weight += weights[k];
  }
  if (!any) return std::nullopt;
  if (weight <= 0.0) {
    // On a node or an edge whose only defined corners carry no weight: take the nearest one.
    int nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 4; ++k) {
      if (std::isnan(corners[k])) continue;
      // The low bit of k is the corner's column offset and the next bit its row offset, matching
      // the order of corners. On equal distances the earlier corner wins.
      const double du = (k & 1) - fu;
      const double dv = (k >> 1) - fv;
      if (du * du + dv * dv < best) {
        best = du * du + dv * dv;
        nearest = k;
      }
    }
    return corners[nearest];
  }
  return static_cast<float>(sum / weight);
}

base::Status RasteriseTerrain(const Terrain& terrain, const GridLayout& layout, HeightGrid& grid,
                                 std::span<const Point3> normals) {
  if (layout.columns < 2 || layout.rows < 2 || !(layout.step > 0.0)) {
    return base::Error{"height grid of " + std::to_string(layout.columns) + " x " + std::to_string(layout.rows) +
                          " nodes: needs at least 2 x 2 and a positive step"};
  }
  if (terrain.indices.size() % 3 != 0) {
    return base::Error{"terrain has " + std::to_string(terrain.indices.size()) +
                          " triangle indices, not a multiple of 3"};
  }
  if (!normals.empty() && normals.size() != terrain.positions.size()) {
    return base::Error{"terrain has " + std::to_string(normals.size()) + " normals for " +
                          std::to_string(terrain.positions.size()) + " vertices"};
  }
  grid = HeightGrid(layout);
  if (!normals.empty()) grid.slopes_.assign(2 * grid.heights_.size(), 0.0f);

  // Each vertex converted once: shared vertices give both triangles bit-identical edges.
  std::vector<GridVertex> vertices(terrain.positions.size());
  float* slopes = grid.slopes_.data();
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    const Point3& p = terrain.positions[k];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      return base::Error{"terrain vertex " + std::to_string(k) + " is not finite: " + Describe(p)};
    }
    vertices[k] = {(p.x - layout.x0) / layout.step, (layout.y0 - p.y) / layout.step, static_cast<double>(p.z)};
  }

  const double lastColumn = layout.columns - 1;
  const double lastRow = layout.rows - 1;
  float* heights = grid.heights_.data();
  const std::size_t triangles = terrain.indices.size() / 3;
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t* index = &terrain.indices[3 * t];
    if (index[0] >= vertices.size() || index[1] >= vertices.size() || index[2] >= vertices.size()) {
      return base::Error{"terrain triangle " + std::to_string(t) + " refers to vertex " +
                            std::to_string(std::max({index[0], index[1], index[2]})) + " of " +
                            std::to_string(vertices.size())};
    }
    std::uint32_t ia = index[0], ib = index[1], ic = index[2];
    if (Above(vertices[ib], vertices[ia])) std::swap(ia, ib);
    if (Above(vertices[ic], vertices[ib])) std::swap(ib, ic);
    if (Above(vertices[ib], vertices[ia])) std::swap(ia, ib);
    const GridVertex a = vertices[ia], b = vertices[ib], c = vertices[ic];
    // a is the top vertex, c the bottom one, b between them.
    if (c.v < 0.0 || a.v > lastRow) continue;
    const double minU = std::min({a.u, b.u, c.u});
    const double maxU = std::max({a.u, b.u, c.u});
    if (maxU < 0.0 || minU > lastColumn) continue;

    // The plane through the three vertices, z = a.z + dzdu * (u - a.u) + dzdv * (v - a.v): taken
    // about a vertex rather than the grid's origin, so a terrain far larger than the grid keeps
    // its heights' precision.
    const double e1u = b.u - a.u, e1v = b.v - a.v, e1z = b.z - a.z;
    const double e2u = c.u - a.u, e2v = c.v - a.v, e2z = c.z - a.z;
    const double det = e1u * e2v - e2u * e1v;
    if (!std::isfinite(det) || det == 0.0) continue;
    const double dzdu = (e1z * e2v - e2z * e1v) / det;
    const double dzdv = (e2z * e1u - e1z * e2u) / det;
    if (!std::isfinite(dzdu) || !std::isfinite(dzdv)) continue;
    // Each normal component as a plane over the triangle too (linear interpolation of the three).
    auto planeOf = [&](double va, double vb, double vc, double& du, double& dv) {
      du = ((vb - va) * e2v - (vc - va) * e1v) / det;
      dv = ((vc - va) * e1u - (vb - va) * e2u) / det;
    };
    double n[3] = {0.0, 0.0, 1.0}, ndu[3] = {0.0, 0.0, 0.0}, ndv[3] = {0.0, 0.0, 0.0};
    if (slopes) {
      for (int axis = 0; axis < 3; ++axis) {
        n[axis] = normals[ia][axis];
        planeOf(n[axis], normals[ib][axis], normals[ic][axis], ndu[axis], ndv[axis]);
      }
    }

    // Row and column bounds are clamped to the grid in double before they become integers: a
    // vertex may lie 1e15 cells away, far past what an int holds.
    const double lowZ = std::min({a.z, b.z, c.z}), highZ = std::max({a.z, b.z, c.z});
    const std::ptrdiff_t firstRow = static_cast<std::ptrdiff_t>(std::ceil(std::max(a.v, 0.0)));
    const std::ptrdiff_t endRow = static_cast<std::ptrdiff_t>(std::floor(std::min(c.v, lastRow)));
    for (std::ptrdiff_t row = firstRow; row <= endRow; ++row) {
      const double v = static_cast<double>(row);
      const double longU = EdgeU(a, c, v);
      const double shortU = v < b.v ? EdgeU(a, b, v) : EdgeU(b, c, v);
      const double left = std::max(std::min(longU, shortU), 0.0);
      const double right = std::min(std::max(longU, shortU), lastColumn);
      // Also false for a NaN span (edges whose ends overflow).
      if (!(left <= right)) continue;
      const std::ptrdiff_t firstColumn = static_cast<std::ptrdiff_t>(std::ceil(left));
      const std::ptrdiff_t endColumn = static_cast<std::ptrdiff_t>(std::floor(right));
      float* line = heights + static_cast<std::size_t>(row) * static_cast<std::size_t>(layout.columns);
      const double rowZ = a.z + dzdv * (v - a.v);
      for (std::ptrdiff_t column = firstColumn; column <= endColumn; ++column) {
        // Held to the corners' heights: a node that rounding puts inside a sliver of a triangle
        // would otherwise take the plane's value far beyond the triangle's own extent.
        const float z = static_cast<float>(std::clamp(rowZ + dzdu * (static_cast<double>(column) - a.u), lowZ, highZ));
        float& node = line[column];
        // NaN compares false, so an empty node always takes the first height.
        if (node >= z) continue;
        node = z;
        if (slopes) {
          const double du = static_cast<double>(column) - a.u, dv = v - a.v;
          const double nx = n[0] + ndu[0] * du + ndv[0] * dv;
          const double ny = n[1] + ndu[1] * du + ndv[1] * dv;
          // World slopes from the interpolated normal; one lying nearly flat (the foot of a
          // cliff) is held to a slope of 20.
          const double nz = std::max(n[2] + ndu[2] * du + ndv[2] * dv, 0.05 * std::hypot(nx, ny));
          float* slope = slopes + 2 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(layout.columns) +
                                       static_cast<std::size_t>(column));
          slope[0] = static_cast<float>(nz > 0.0 ? -nx / nz : 0.0);
          slope[1] = static_cast<float>(nz > 0.0 ? -ny / nz : 0.0);
        }
      }
    }
  }
  grid.Finish();
  return {};
}

} // namespace plot
