#include "plot/CameraView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/Angles.h"
#include "plot/Relief.h"

namespace plot {

namespace {

constexpr int kMaxPictureSide = 4096;

struct Vec {
  double x = 0.0, y = 0.0, z = 0.0;
};

Vec Of(const Point3& p) { return {p.x, p.y, p.z}; }
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Norm(const Vec& a) { return std::sqrt(Dot(a, a)); }

/// The camera's frame and its projection onto the picture.
struct Pinhole {
  Vec eye, right, up, forward;
  double focal = 1.0;  ///< pixels per unit of tan(angle)
  double halfWidth = 0.0, halfHeight = 0.0;
};

std::optional<Pinhole> PinholeOf(const FlightFrame& frame, int width, int height) {
  if (!(frame.horizontalFov > 0.0f && frame.horizontalFov < base::kPi)) return std::nullopt;
  Pinhole p;
  p.eye = Of(frame.position);
  const Vec view = Of(frame.viewDirection);
  const double viewLength = Norm(view);
  if (!(viewLength > 0.0)) return std::nullopt;
  p.forward = view * (1.0 / viewLength);
  Vec up = Of(frame.upDirection);
  up = up - p.forward * Dot(up, p.forward);
  const double upLength = Norm(up);
  if (!(upLength > 1e-6 * Norm(Of(frame.upDirection))) || !(upLength > 0.0)) return std::nullopt;
  p.up = up * (1.0 / upLength);
  p.right = Cross(p.forward, p.up);
  p.halfWidth = width / 2.0;
  p.halfHeight = height / 2.0;
  p.focal = p.halfWidth / std::tan(frame.horizontalFov / 2.0);
  return p;
}

std::uint32_t Pack(const Rgb& c) {
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
  return 0xFF000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

Rgb Unpack(std::uint32_t argb) {
  return {((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0};
}

/// A vertex in the camera's frame (x right, y up, z forward) with what is interpolated across it.
struct CameraVertex {
  double x, y, z;
  double height;  ///< 0 to 1 on the tint
  double nx, ny, nz;
};

CameraVertex Lerp(const CameraVertex& a, const CameraVertex& b, double t) {
  auto mix = [t](double u, double v) { return u + (v - u) * t; };
  return {mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.height, b.height), mix(a.nx, b.nx), mix(a.ny, b.ny),
          mix(a.nz, b.nz)};
}

/// The z-buffered picture the triangles are drawn into.
class Canvas {
public:
  Canvas(const Pinhole& pinhole, int width, int height)
      : pinhole_(pinhole), width_(width), height_(height),
        depth_(static_cast<std::size_t>(width) * height, 0.0f), pixels_(depth_.size(), 0u) {}

  /// Draws a triangle whose vertices all lie at or beyond the near plane.
  void Triangle(const CameraVertex& a, const CameraVertex& b, const CameraVertex& c) {
    struct Screen {
      double x, y, inverseZ;
    };
    auto project = [&](const CameraVertex& v) {
      return Screen{pinhole_.halfWidth + pinhole_.focal * v.x / v.z, pinhole_.halfHeight - pinhole_.focal * v.y / v.z,
                    1.0 / v.z};
    };
    const Screen s[3] = {project(a), project(b), project(c)};
    const double area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    if (!std::isfinite(area) || area == 0.0) return;
    // The box, clamped in double before it becomes pixel indices: a vertex just beyond the near
    // plane projects far outside the picture.
    const double minX = std::max(0.0, std::floor(std::min({s[0].x, s[1].x, s[2].x}) - 0.5));
    const double maxX = std::min(width_ - 1.0, std::ceil(std::max({s[0].x, s[1].x, s[2].x}) - 0.5));
    const double minY = std::max(0.0, std::floor(std::min({s[0].y, s[1].y, s[2].y}) - 0.5));
    const double maxY = std::min(height_ - 1.0, std::ceil(std::max({s[0].y, s[1].y, s[2].y}) - 0.5));
    if (!(minX <= maxX && minY <= maxY)) return;
    const CameraVertex* v[3] = {&a, &b, &c};
    const double inverseArea = 1.0 / area;
    for (int py = static_cast<int>(minY); py <= static_cast<int>(maxY); ++py) {
      const double y = py + 0.5;
      for (int px = static_cast<int>(minX); px <= static_cast<int>(maxX); ++px) {
        const double x = px + 0.5;
        // Barycentric weights from the edge functions; a pixel centre on an edge belongs to both
        // triangles, so a closed surface shows no cracks.
        const double w0 = ((s[1].x - x) * (s[2].y - y) - (s[2].x - x) * (s[1].y - y)) * inverseArea;
        const double w1 = ((s[2].x - x) * (s[0].y - y) - (s[0].x - x) * (s[2].y - y)) * inverseArea;
        const double w2 = 1.0 - w0 - w1;
        if (w0 < 0.0 || w1 < 0.0 || w2 < 0.0) continue;
        const double inverseZ = w0 * s[0].inverseZ + w1 * s[1].inverseZ + w2 * s[2].inverseZ;
        const std::size_t at = static_cast<std::size_t>(py) * width_ + px;
        if (!(inverseZ > depth_[at])) continue;
        depth_[at] = static_cast<float>(inverseZ);
        // Perspective-correct: each attribute over z interpolates linearly on the picture.
        const double p0 = w0 * s[0].inverseZ / inverseZ, p1 = w1 * s[1].inverseZ / inverseZ;
        const double p2 = 1.0 - p0 - p1;
        auto attribute = [&](double CameraVertex::*field) {
          return p0 * (v[0]->*field) + p1 * (v[1]->*field) + p2 * (v[2]->*field);
        };
        const double nx = attribute(&CameraVertex::nx), ny = attribute(&CameraVertex::ny),
                     nz = attribute(&CameraVertex::nz);
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        const double light = length > 0.0 ? ReliefLight(nx / length, ny / length, nz / length) : 1.0;
        pixels_[at] = Pack(ReliefColour(attribute(&CameraVertex::height), light));
      }
    }
  }

  /// Fills what no triangle covered with the sky or the ground beyond, and hands the picture over.
  ViewPicture Finish() {
    const Rgb top = Unpack(kViewSkyTop), horizon = Unpack(kViewSkyHorizon);
    for (int py = 0; py < height_; ++py) {
      for (int px = 0; px < width_; ++px) {
        const std::size_t at = static_cast<std::size_t>(py) * width_ + px;
        if (depth_[at] > 0.0f) continue;
        const double a = (px + 0.5 - pinhole_.halfWidth) / pinhole_.focal;
        const double b = (pinhole_.halfHeight - (py + 0.5)) / pinhole_.focal;
        const Vec ray{pinhole_.forward.x + a * pinhole_.right.x + b * pinhole_.up.x,
                      pinhole_.forward.y + a * pinhole_.right.y + b * pinhole_.up.y,
                      pinhole_.forward.z + a * pinhole_.right.z + b * pinhole_.up.z};
        const double elevation = ray.z / Norm(ray);
        if (elevation < 0.0) {
          pixels_[at] = kViewBeyondTerrain;
          continue;
        }
        const double t = std::min(1.0, elevation / 0.6);
        pixels_[at] = Pack({horizon.r + (top.r - horizon.r) * t, horizon.g + (top.g - horizon.g) * t,
                            horizon.b + (top.b - horizon.b) * t});
      }
    }
    return ViewPicture{width_, height_, std::move(pixels_)};
  }

private:
  const Pinhole& pinhole_;
  int width_, height_;
  std::vector<float> depth_;  ///< 1 / depth of what each pixel shows; 0 for nothing yet
  std::vector<std::uint32_t> pixels_;
};

} // namespace

std::optional<ViewPicture> RenderView(const ViewTerrain& view, const FlightFrame& frame, int width, int height) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return std::nullopt;
  const std::optional<Pinhole> pinhole = PinholeOf(frame, width, height);
  if (!pinhole) return std::nullopt;
  Canvas canvas(*pinhole, width, height);
  if (view.terrain == nullptr || view.terrain->positions.empty()) return canvas.Finish();

  const Terrain& terrain = *view.terrain;
  const double low = view.lowHeight;
  const double range = view.highHeight > view.lowHeight ? double(view.highHeight) - low : 0.0;
  // Each vertex into the camera's frame once, in single precision (12 bytes a vertex, whatever the
  // terrain's size); a triangle gathers its corners' heights and normals as it is drawn.
  struct Placed {
    float x, y, z;
  };
  std::vector<Placed> placed(terrain.positions.size());
  double farthest = 0.0;
  for (std::size_t k = 0; k < placed.size(); ++k) {
    const Vec d = Of(terrain.positions[k]) - pinhole->eye;
    placed[k] = {static_cast<float>(Dot(d, pinhole->right)), static_cast<float>(Dot(d, pinhole->up)),
                 static_cast<float>(Dot(d, pinhole->forward))};
    farthest = std::max(farthest, std::fabs(static_cast<double>(placed[k].z)));
  }
  auto vertex = [&](std::uint32_t k) {
    const Point3 n = k < view.normals.size() ? view.normals[k] : Point3(0.0f, 0.0f, 1.0f);
    return CameraVertex{placed[k].x, placed[k].y, placed[k].z,
                        range > 0.0 ? (terrain.positions[k].z - low) / range : 0.5, n.x, n.y, n.z};
  };
  // The near plane only keeps the division away from zero; the depth buffer holds 1 / depth,
  // whose float precision is relative, so near and far surfaces both sort.
  const double near = std::max(1e-9 * farthest, std::numeric_limits<double>::min());
  const double slopeX = pinhole->halfWidth / pinhole->focal, slopeY = pinhole->halfHeight / pinhole->focal;

  const std::size_t triangles = terrain.indices.size() / 3;
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t* index = &terrain.indices[3 * t];
    const Placed* at[3] = {&placed[index[0]], &placed[index[1]], &placed[index[2]]};
    // Wholly beyond one side of the view: nothing to draw.
    auto allOutside = [&](auto&& outside) { return outside(*at[0]) && outside(*at[1]) && outside(*at[2]); };
    if (allOutside([&](const Placed& c) { return c.z < near; })) continue;
    if (allOutside([&](const Placed& c) { return c.x > c.z * slopeX; })) continue;
    if (allOutside([&](const Placed& c) { return -c.x > c.z * slopeX; })) continue;
    if (allOutside([&](const Placed& c) { return c.y > c.z * slopeY; })) continue;
    if (allOutside([&](const Placed& c) { return -c.y > c.z * slopeY; })) continue;
    const CameraVertex corners[3] = {vertex(index[0]), vertex(index[1]), vertex(index[2])};
    const CameraVertex* corner[3] = {&corners[0], &corners[1], &corners[2]};
    if (corner[0]->z >= near && corner[1]->z >= near && corner[2]->z >= near) {
      canvas.Triangle(*corner[0], *corner[1], *corner[2]);
      continue;
    }
    // Clipped at the near plane: the part in front is a triangle or a quadrilateral.
    std::array<CameraVertex, 4> kept{};
    int count = 0;
    for (int e = 0; e < 3; ++e) {
      const CameraVertex& from = *corner[e];
      const CameraVertex& to = *corner[(e + 1) % 3];
      if (from.z >= near) kept[static_cast<std::size_t>(count++)] = from;
      if ((from.z >= near) != (to.z >= near)) {
        kept[static_cast<std::size_t>(count++)] = Lerp(from, to, (near - from.z) / (to.z - from.z));
      }
    }
    for (int k = 1; k + 1 < count; ++k) {
      canvas.Triangle(kept[0], kept[static_cast<std::size_t>(k)], kept[static_cast<std::size_t>(k + 1)]);
    }
  }
  return canvas.Finish();
}

std::optional<PictureLine> HorizonLine(const FlightFrame& frame, int width, int height) {
  const std::optional<Pinhole> pinhole = PinholeOf(frame, width, height);
  if (!pinhole) return std::nullopt;
  // The rays through picture point (x, y) are level where
  // focal * forward.z + (x - w/2) * right.z + (h/2 - y) * up.z = 0.
  const double a = pinhole->right.z, b = -pinhole->up.z;
  const double c = pinhole->focal * pinhole->forward.z - pinhole->halfWidth * a + pinhole->halfHeight * pinhole->up.z;
  std::vector<std::pair<double, double>> ends;
  const double w = width, h = height;
  if (b != 0.0) {
    for (double x : {0.0, w}) {
      const double y = -(a * x + c) / b;
      if (y >= 0.0 && y <= h) ends.emplace_back(x, y);
    }
  }
  if (a != 0.0) {
    for (double y : {0.0, h}) {
      const double x = -(b * y + c) / a;
      if (x > 0.0 && x < w) ends.emplace_back(x, y);
    }
  }
  if (ends.size() < 2) return std::nullopt;
  return PictureLine{ends[0].first, ends[0].second, ends[1].first, ends[1].second};
}

} // namespace plot
