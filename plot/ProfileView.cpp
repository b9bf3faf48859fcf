// The profile: height over the distance flown, the ground under the camera as a filled band,
// frames below ground shaded, the view's pitch as ticks and its vertical field of view as wedges,
// drawn through the profile's scales so that at one scale they show their true angles.
#include <algorithm>
#include <cmath>

#include "base/Angles.h"
#include "plot/NiceNumber.h"
#include "plot/SheetDrawing.h"
#include "plot/SheetText.h"

namespace plot::drawing {

namespace {

/// The view's pitch: the angle of its direction above the horizontal; nullopt for no direction.
std::optional<double> Pitch(const FlightFrame& f) {
  const double length = Length(f.viewDirection);
  if (length == 0.0) return std::nullopt;
  return std::asin(std::clamp(f.viewDirection.z / length, -1.0, 1.0));
}

/// Whether the camera looks against the way it flies at frame k (in plan): its tick and wedge then
/// face left, back along the distance axis.
bool LooksBack(const Sheet& sheet, std::size_t k) {
  const std::vector<FlightFrame>& frames = sheet.Frames().frames;
  const Point3& a = frames[k > 0 ? k - 1 : k].position;
  const Point3& b = frames[k + 1 < frames.size() ? k + 1 : k].position;
  const double travelX = double(b.x) - a.x, travelY = double(b.y) - a.y;
  return travelX * frames[k].viewDirection.x + travelY * frames[k].viewDirection.y < 0.0;
}

/// The page angle of a direction pitch above the horizontal, through the profile's two scales.
double PageAngle(const ProfileTransform& view, double pitch, bool back) {
  return std::atan2(-std::sin(pitch) * view.heightScale, (back ? -1.0 : 1.0) * std::cos(pitch) * view.scale);
}

/// The vertical field of view from the horizontal one and the aspect; nullopt when out of range.
std::optional<double> VerticalFov(const FlightFrame& f) {
  if (!(f.horizontalFov > 0.0f && f.horizontalFov < base::kPi)) return std::nullopt;
  const double aspect = f.aspect > 0.0f ? f.aspect : 1.0;
  return 2.0 * std::atan(std::tan(f.horizontalFov / 2.0) / aspect);
}

void DrawGround(cairo_t* cr, const Sheet& sheet) {
  const ProfileTransform& view = sheet.Profile();
  const std::size_t n = sheet.Frames().frames.size();
  std::vector<PagePoint> edge;
  // A camera that covers no distance at all (a still camera turning on the spot) has one ground
  // under it, at every frame: drawn across the profile, as it would otherwise have no width.
  const bool still = n > 0 && !(sheet.DistanceAt(n - 1) > sheet.DistanceAt(0));
  auto flush = [&]() {
    if (edge.empty()) return;
    if (still) edge = {{view.box.left, edge.front().y}, {view.box.right, edge.front().y}};
    cairo_move_to(cr, edge.front().x, view.box.bottom + 1.0);
    for (const PagePoint& p : edge) cairo_line_to(cr, p.x, p.y);
    cairo_line_to(cr, edge.back().x, view.box.bottom + 1.0);
    cairo_close_path(cr);
    SetColour(cr, kGround);
    cairo_fill(cr);
    cairo_move_to(cr, edge.front().x, edge.front().y);
    for (const PagePoint& p : edge) cairo_line_to(cr, p.x, p.y);
    SetColour(cr, kGroundEdge);
    cairo_stroke(cr);
    edge.clear();
  };
  cairo_save(cr);
  cairo_set_line_width(cr, sheet.Style().thinLine);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // A lone frame with ground shows as a sliver at least a page unit wide on each side.
  const double halfFrame = 1.0;
  for (std::size_t k = 0; k < n; ++k) {
    const float ground = sheet.GroundUnder(k);
    if (std::isnan(ground)) {
      flush();
      continue;
    }
    const PagePoint p = view.PageFromDistanceHeight(sheet.DistanceAt(k), ground);
    const bool lone = (k == 0 || std::isnan(sheet.GroundUnder(k - 1))) &&
                      (k + 1 == n || std::isnan(sheet.GroundUnder(k + 1)));
    if (lone) {
      edge.push_back({p.x - std::max(halfFrame, 1.0), p.y});
      edge.push_back({p.x + std::max(halfFrame, 1.0), p.y});
    } else if (edge.empty() || std::fabs(p.x - edge.back().x) >= 0.33 || k + 1 == n ||
               std::isnan(sheet.GroundUnder(k + 1)) || std::fabs(p.y - edge.back().y) >= 0.33) {
      edge.push_back(p);
    }
  }
  flush();
  cairo_restore(cr);
}

void DrawBelowGround(cairo_t* cr, const Sheet& sheet) {
  const ProfileTransform& view = sheet.Profile();
  const std::vector<FlightFrame>& frames = sheet.Frames().frames;
  const double minWidth = 2.0 * sheet.Style().thinLine;
  auto indexOf = [&](int frame) {
    return static_cast<std::size_t>(std::lower_bound(frames.begin(), frames.end(), frame,
                                                     [](const FlightFrame& f, int number) { return f.frame < number; }) -
                                    frames.begin());
  };
  for (const FrameRange& range : sheet.BelowGround()) {
    double x0 = view.PageFromDistanceHeight(sheet.DistanceAt(indexOf(range.first)), 0.0).x;
    double x1 = view.PageFromDistanceHeight(sheet.DistanceAt(indexOf(range.last)), 0.0).x;
    if (x1 - x0 < minWidth) {
      const double mid = (x0 + x1) / 2.0;
      x0 = mid - minWidth / 2.0;
      x1 = mid + minWidth / 2.0;
    }
    cairo_rectangle(cr, x0, view.box.top, x1 - x0, view.box.Height());
  }
  SetColour(cr, kWarning, 0.16);
  cairo_fill(cr);
}

/// Round heights at the left, round distances below, with faint lines across the view for
/// heights.
void DrawAxes(cairo_t* cr, const Sheet& sheet) {
  const ProfileTransform& view = sheet.Profile();
  const SheetStyle& style = sheet.Style();
  text::SetFont(cr, style.font);
  SetColour(cr, kInk);

  const double bottomZ = view.bottomZ, topZ = view.HeightAt(view.box.top);
  const double zStep =
      RoundStepAtLeast((topZ - bottomZ) / std::max(1.0, std::floor(view.box.Height() / (style.font * 2.4))));
  cairo_save(cr);
  for (double m = std::ceil(bottomZ / zStep), count = 0; m * zStep <= topZ && count < 100; ++m, ++count) {
    const double y = view.PageFromDistanceHeight(0.0, m * zStep).y;
    cairo_move_to(cr, view.box.left, y);
    cairo_line_to(cr, view.box.right, y);
  }
  cairo_set_line_width(cr, 0.5 * style.thinLine);
  SetColour(cr, kInk, 0.18);
  cairo_stroke(cr);
  cairo_restore(cr);
  for (double m = std::ceil(bottomZ / zStep), count = 0; m * zStep <= topZ && count < 100; ++m, ++count) {
    text::Show(cr, FormatOnStep(m * zStep, zStep), view.box.left - style.font * 0.5,
               view.PageFromDistanceHeight(0.0, m * zStep).y, text::Align::Right, text::Anchor::Middle);
  }

  const double first = view.leftDistance, last = view.DistanceAt(view.box.right);
  double step = RoundStepAtLeast((last - first) / std::max(1.0, std::floor(view.box.Width() / (style.font * 6.0))));
  const double widest = std::max(text::Width(cr, FormatOnStep(first, step)), text::Width(cr, FormatOnStep(last, step)));
  step = std::max(step, RoundStepAtLeast((widest + style.font * 2.0) / view.scale));
  // The ticks first, then their labels: drawing text starts a new path.
  for (double m = std::ceil(first / step), count = 0; m * step <= last && count < 100; ++m, ++count) {
    const double x = view.PageFromDistanceHeight(m * step, 0.0).x;
    cairo_move_to(cr, x, view.box.bottom);
    cairo_line_to(cr, x, view.box.bottom + style.font * 0.35);
  }
  cairo_set_line_width(cr, style.thinLine);
  cairo_stroke(cr);
  for (double m = std::ceil(first / step), count = 0; m * step <= last && count < 100; ++m, ++count) {
    text::Show(cr, FormatOnStep(m * step, step), view.PageFromDistanceHeight(m * step, 0.0).x,
               view.box.bottom + style.font * 0.55, text::Align::Centre, text::Anchor::Top);
  }
}

/// "profile: Z over distance flown, one scale", or with the heights' stretch.
std::string ProfileTitle(const ProfileTransform& view) {
  const double stretch = view.Exaggeration();
  if (stretch <= 1.0 + 1e-9) return "profile: Z over distance flown, one scale (true angles)";
  return "profile: Z over distance flown, heights stretched " + FormatOnStep(stretch, 1.0) + " times";
}

} // namespace

} // namespace plot::drawing

namespace plot {

double ProfileWedgeRadius(const SheetStyle& style, const PageBox& box) {
  return std::min(style.wedgeRadius * 0.7, box.Height() * 0.3);
}

} // namespace plot

namespace plot::drawing {

void DrawProfile(cairo_t* cr, const Sheet& sheet, const std::vector<PagePoint>& points) {
  const ProfileTransform& view = sheet.Profile();
  const PageBox& box = view.box;
  const SheetStyle& style = sheet.Style();
  const std::vector<FlightFrame>& frames = sheet.Frames().frames;

  DrawAxes(cr, sheet);
  cairo_save(cr);
  cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
  cairo_clip(cr);
  DrawGround(cr, sheet);
  DrawBelowGround(cr, sheet);

  cairo_save(cr);
  const double dash[2] = {3.0 * style.thinLine, 3.0 * style.thinLine};
  cairo_set_dash(cr, dash, 2, 0.0);
  for (std::size_t cut : sheet.Cuts()) {
    const double x = (points[cut - 1].x + points[cut].x) / 2.0;
    cairo_move_to(cr, x, box.top);
    cairo_line_to(cr, x, box.bottom);
  }
  cairo_set_line_width(cr, style.thinLine);
  SetColour(cr, kWarning, 0.8);
  cairo_stroke(cr);
  cairo_restore(cr);

  const double radius = ProfileWedgeRadius(style, box);
  for (std::size_t k : sheet.WedgeFrames()) {
    const std::optional<double> pitch = Pitch(frames[k]);
    const std::optional<double> fov = VerticalFov(frames[k]);
    if (!pitch || !fov) continue;
    const bool back = LooksBack(sheet, k);
    // The edges through the scales; the wedge spans from the one to the other.
    double from = PageAngle(view, *pitch + *fov / 2.0, back), to = PageAngle(view, *pitch - *fov / 2.0, back);
    if (back) std::swap(from, to);
    if (to < from) to += 2.0 * base::kPi;
    FillWedge(cr, points[k], (from + to) / 2.0, (to - from) / 2.0, radius, sheet.FrameColour(k), style.thinLine,
              Sheet::kProfileWedgeMark);
  }
  StrokePath(cr, sheet, points, Sheet::kProfilePathMark);
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double tick = std::min(style.tickLength, box.Height() * 0.25);
  for (std::size_t k : sheet.TickFrames()) {
    const std::optional<double> pitch = Pitch(frames[k]);
    if (!pitch) continue;
    const double angle = PageAngle(view, *pitch, LooksBack(sheet, k));
    cairo_move_to(cr, points[k].x, points[k].y);
    cairo_line_to(cr, points[k].x + std::cos(angle) * tick, points[k].y + std::sin(angle) * tick);
  }
  cairo_set_line_width(cr, 1.3 * style.thinLine);
  SetColour(cr, kInk, 0.9);
  cairo_stroke(cr);
  cairo_restore(cr);
  std::vector<PageBox> taken;
  DrawFrameLabels(cr, sheet, points, box, taken);

  cairo_restore(cr);

  DrawViewFrame(cr, sheet, box, ProfileTitle(view));
}

} // namespace plot::drawing
