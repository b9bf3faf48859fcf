/*
 * Computes one upward-facing unit normal per vertex by summing the normals of the triangles around
 * it. Vertices at equal positions are welded first and share one sum, so shading stays smooth
 * where meshes or triangles repeat a vertex instead of sharing its index. The terrain itself is
 * not changed.
 */
#include "plot/TerrainNormals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace plot {

namespace {

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool Before(const Point3& a, const Point3& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

/// For each vertex, the first vertex at its position (in sorted order): the one whose sum it adds to.
std::vector<std::uint32_t> WeldByPosition(const std::vector<Point3>& positions) {
  std::vector<std::uint32_t> order(positions.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return Before(positions[a], positions[b]); });
  std::vector<std::uint32_t> weld(positions.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Sorting puts equal positions side by side, so the first one's index is handed down the
    // group: vertices sorted as 5, 2, 7 at one position all get 5.
    const bool same = k > 0 && positions[order[k]] == positions[order[k - 1]];
    weld[order[k]] = same ? weld[order[k - 1]] : order[k];
  }
  return weld;
}

} // namespace

std::vector<Point3> SmoothNormals(const Terrain& terrain) {
  const std::vector<Point3>& positions = terrain.positions;
  const std::vector<std::uint32_t> weld = WeldByPosition(positions);
  // Sums in double: a million small triangles add up without losing the small ones.
  std::vector<double> sum(3 * positions.size(), 0.0);
  const std::size_t triangles = terrain.indices.size() / 3;
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t* index = &terrain.indices[3 * t];
    // A triangle with a bad index or a non-finite corner is left out, and the others still count.
    if (index[0] >= positions.size() || index[1] >= positions.size() || index[2] >= positions.size()) continue;
    const Point3& a = positions[index[0]];
    const Point3& b = positions[index[1]];
    const Point3& c = positions[index[2]];
    if (!Finite(a) || !Finite(b) || !Finite(c)) continue;
    const double e1x = double(b.x) - a.x, e1y = double(b.y) - a.y, e1z = double(b.z) - a.z;
    const double e2x = double(c.x) - a.x, e2y = double(c.y) - a.y, e2z = double(c.z) - a.z;
    // The cross product is as long as twice the triangle's area, so larger triangles weigh more in
    // the sum.
    double nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
    // Makes winding irrelevant: corners (0,0,0), (0,1,0), (1,0,0) give nz = -1, turned to 1.
    // Otherwise neighbours of opposite winding would cancel out.
    if (nz < 0.0) {
      nx = -nx;
      ny = -ny;
      nz = -nz;
    }
    if (!std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(nz)) continue;
    for (int corner = 0; corner < 3; ++corner) {
      double* to = &sum[3 * static_cast<std::size_t>(weld[index[corner]])];
      to[0] += nx;
      to[1] += ny;
      to[2] += nz;
    }
  }
  // Straight up remains the normal of vertices that no usable triangle touches or whose sum is
  // zero.
  std::vector<Point3> normals(positions.size(), Point3(0.0f, 0.0f, 1.0f));
  for (std::size_t k = 0; k < positions.size(); ++k) {
    // Read through weld, since only the group's first vertex holds a sum.
    const double* s = &sum[3 * static_cast<std::size_t>(weld[k])];
    const double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    if (length > 0.0 && std::isfinite(length)) {
      normals[k] = Point3(static_cast<float>(s[0] / length), static_cast<float>(s[1] / length),
                          static_cast<float>(s[2] / length));
    }
  }
  return normals;
}

} // namespace plot
