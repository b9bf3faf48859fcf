// The elevation view: height over frame number, the ground under the camera as a filled profile,
// frames below ground shaded, the view's pitch as ticks and its vertical field of view as wedges.
#include <algorithm>
#include <cmath>

#include "base/Angles.h"
#include "plot/NiceNumber.h"
#include "plot/SheetDrawing.h"
#include "plot/SheetText.h"

namespace plot::drawing {

namespace {

/// The page angle of the view's pitch, drawn facing right (forward in time).
std::optional<double> PitchAngle(const FlightFrame& f) {
  const double length = Length(f.viewDirection);
  if (length == 0.0) return std::nullopt;
  // Negated because page y grows downwards: a direction of (0, 3, 4) has z / length 0.8 and gives
  // -0.927 radians, which points up and to the right. The heading is dropped. The clamp keeps a
  // ratio that rounding pushed just past 1 from turning asin into NaN.
  return -std::asin(std::clamp(f.viewDirection.z / length, -1.0, 1.0));
}

/// The vertical field of view from the horizontal one and the aspect; nullopt when out of range.
std::optional<double> VerticalFov(const FlightFrame& f) {
  // Written as a negated test so that a NaN angle is rejected too.
  if (!(f.horizontalFov > 0.0f && f.horizontalFov < base::kPi)) return std::nullopt;
  const double aspect = f.aspect > 0.0f ? f.aspect : 1.0;
  // The aspect divides the tangent of the half angle, not the angle: 90 degrees across at aspect 2
  // gives 2 * atan(0.5), about 53.1 degrees, not 45. An aspect that is not positive counts as
  // square.
  return 2.0 * std::atan(std::tan(f.horizontalFov / 2.0) / aspect);
}

// Gathers consecutive frames that have ground into edge; a frame without ground, or the end of the
// flight, flushes the run as one filled shape, so gaps stay open.
void DrawGround(cairo_t* cr, const Sheet& sheet) {
  const ElevationTransform& view = sheet.Elevation();
  const std::vector<FlightFrame>& frames = sheet.Frames().frames;
  const std::size_t n = frames.size();
  std::vector<PagePoint> edge;
  auto flush = [&]() {
    if (edge.empty()) return;
    // The fill reaches one unit below the box, where DrawElevation's clip cuts it off, so its
    // lower side leaves no soft edge inside. The profile is then traced again by itself, so that
    // only the ground line is stroked and not the sides.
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
  // A lone frame with ground shows as a sliver half a frame wide on each side.
  const double halfFrame = n > 1 ? 0.5 * view.box.Width() / (view.lastFrame - view.firstFrame) : 2.0;
  for (std::size_t k = 0; k < n; ++k) {
    const float ground = sheet.GroundUnder(k);
    if (std::isnan(ground)) {
      flush();
      continue;
    }
    const PagePoint p = view.PageFromFrameHeight(frames[k].frame, ground);
    const bool lone = (k == 0 || std::isnan(sheet.GroundUnder(k - 1))) &&
                      (k + 1 == n || std::isnan(sheet.GroundUnder(k + 1)));
    // A single point would enclose no area, so it becomes a short level edge. The run is empty
    // here and the next step flushes it.
    if (lone) {
      edge.push_back({p.x - std::max(halfFrame, 1.0), p.y});
      edge.push_back({p.x + std::max(halfFrame, 1.0), p.y});
    } else if (edge.empty() || std::fabs(p.x - edge.back().x) >= 0.33 || k + 1 == n ||
               std::isnan(sheet.GroundUnder(k + 1)) || std::fabs(p.y - edge.back().y) >= 0.33) {
      // Thins dense flights: a point is kept once it is 0.33 units from the last kept one in x or
      // y. On level ground with frames 0.1 apart, every fourth stays. The first and last points of
      // a run are kept regardless, so its extent is exact.
      edge.push_back(p);
    }
  }
  flush();
  cairo_restore(cr);
}

void DrawBelowGround(cairo_t* cr, const Sheet& sheet) {
  const ElevationTransform& view = sheet.Elevation();
  const double minWidth = 2.0 * sheet.Style().thinLine;
  for (const FrameRange& range : sheet.BelowGround()) {
    double x0 = view.PageFromFrameHeight(range.first, 0.0).x;
    double x1 = view.PageFromFrameHeight(range.last, 0.0).x;
    // A range of one frame has no width and would vanish, so it is widened about its middle: with
    // a thin line of 0.5, a range at x = 40 covers 39.5 to 40.5.
    if (x1 - x0 < minWidth) {
      const double mid = (x0 + x1) / 2.0;
      x0 = mid - minWidth / 2.0;
      x1 = mid + minWidth / 2.0;
    }
    cairo_rectangle(cr, x0, view.box.top, x1 - x0, view.box.Height());
  }
  // All ranges are filled as one path, so widened neighbours that overlap are not shaded twice.
  SetColour(cr, kWarning, 0.16);
  cairo_fill(cr);
}

/// Round heights at the left, round frames below, with faint lines across the view for heights.
void DrawAxes(cairo_t* cr, const Sheet& sheet) {
  const ElevationTransform& view = sheet.Elevation();
  const SheetStyle& style = sheet.Style();
  text::SetFont(cr, style.font);
  SetColour(cr, kInk);

  const double zSpan = view.topZ - view.bottomZ;
  // Allows one label per 2.4 font sizes of height: a box 120 high with font 10 has room for 5
  // intervals, so a span of 100 asks for a step of at least 20.
  const double zStep = RoundStepAtLeast(zSpan / std::max(1.0, std::floor(view.box.Height() / (style.font * 2.4))));
  cairo_save(cr);
  // Counts multiples of the step instead of adding it up, so rounding does not accumulate. From
  // -35 with step 20, m starts at -1 and the first line is at -20. The count bounds the loop even
  // if m is too large for ++m to change it.
  for (double m = std::ceil(view.bottomZ / zStep), count = 0; m * zStep <= view.topZ && count < 100; ++m, ++count) {
    const double z = m * zStep;
    const double y = view.PageFromFrameHeight(view.firstFrame, z).y;
    text::Show(cr, FormatOnStep(z, zStep), view.box.left - style.font * 0.5, y, text::Align::Right, text::Anchor::Middle);
    cairo_move_to(cr, view.box.left, y);
    cairo_line_to(cr, view.box.right, y);
  }
  cairo_set_line_width(cr, 0.5 * style.thinLine);
  // Set inside the save, so the restore brings back full ink for the frame labels below.
  SetColour(cr, kInk, 0.18);
  cairo_stroke(cr);
  cairo_restore(cr);

  const double frameSpan = view.lastFrame - view.firstFrame;
  const double widest = std::max(text::Width(cr, FormatOnStep(view.firstFrame, 1.0)),
                                 text::Width(cr, FormatOnStep(view.lastFrame, 1.0)));
  // Sizes the spacing by the wider of the two end labels plus 2.5 font sizes: 400 units with
  // labels 25 wide and font 10 fit 8 intervals.
  const double fit = std::max(1.0, std::floor(view.box.Width() / (widest + style.font * 2.5)));
  // The step does not go below one frame, however short the flight.
  const double frameStep = std::max(1.0, RoundStepAtLeast(frameSpan / fit));
  for (double m = std::ceil(view.firstFrame / frameStep), count = 0; m * frameStep <= view.lastFrame && count < 100;
       ++m, ++count) {
    const double f = m * frameStep;
    const double x = view.PageFromFrameHeight(f, view.bottomZ).x;
    cairo_move_to(cr, x, view.box.bottom);
    cairo_line_to(cr, x, view.box.bottom + style.font * 0.35);
    text::Show(cr, FormatOnStep(f, frameStep), x, view.box.bottom + style.font * 0.55, text::Align::Centre,
               text::Anchor::Top);
  }
  cairo_set_line_width(cr, style.thinLine);
  cairo_stroke(cr);
}

} // namespace

// points must hold the page position of frames[k] at index k, since cuts, wedges and ticks all
// index both. Later layers cover earlier ones: ground, shading, cuts, wedges, path, ticks.
void DrawElevation(cairo_t* cr, const Sheet& sheet, const std::vector<PagePoint>& points) {
  const ElevationTransform& view = sheet.Elevation();
  const PageBox& box = view.box;
  const SheetStyle& style = sheet.Style();
  const std::vector<FlightFrame>& frames = sheet.Frames().frames;

  DrawAxes(cr, sheet);
  // The clip starts after the axes because their labels lie outside the box.
  cairo_save(cr);
  cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
  cairo_clip(cr);
  DrawGround(cr, sheet);
  DrawBelowGround(cr, sheet);

  cairo_save(cr);
  const double dash[2] = {3.0 * style.thinLine, 3.0 * style.thinLine};
  cairo_set_dash(cr, dash, 2, 0.0);
  for (std::size_t cut : sheet.Cuts()) {
    // A cut k lies between frames k - 1 and k, and k is at least 1, so the earlier point exists.
    // The line goes midway between them.
    const double x = (points[cut - 1].x + points[cut].x) / 2.0;
    cairo_move_to(cr, x, box.top);
    cairo_line_to(cr, x, box.bottom);
  }
  cairo_set_line_width(cr, style.thinLine);
  SetColour(cr, kWarning, 0.8);
  cairo_stroke(cr);
  // Ends the dash pattern here, so that the path and ticks are not dashed.
  cairo_restore(cr);

  // Capped by the box height so that wedges do not fill a low view.
  const double radius = std::min(style.wedgeRadius * 0.7, box.Height() * 0.3);
  for (std::size_t k : sheet.WedgeFrames()) {
    const std::optional<double> angle = PitchAngle(frames[k]);
    const std::optional<double> fov = VerticalFov(frames[k]);
    if (!angle || !fov) continue;
    FillWedge(cr, points[k], *angle, *fov / 2.0, radius, sheet.FrameColour(k), style.thinLine);
  }
  StrokePath(cr, sheet, points, Sheet::kElevationPathMark);
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double tick = std::min(style.tickLength, box.Height() * 0.25);
  for (std::size_t k : sheet.TickFrames()) {
    const std::optional<double> angle = PitchAngle(frames[k]);
    if (!angle) continue;
    cairo_move_to(cr, points[k].x, points[k].y);
    // The sine is added, not subtracted, because PitchAngle has already turned the angle for
    // downward y.
    cairo_line_to(cr, points[k].x + std::cos(*angle) * tick, points[k].y + std::sin(*angle) * tick);
  }
  cairo_set_line_width(cr, 1.3 * style.thinLine);
  SetColour(cr, kInk, 0.9);
  cairo_stroke(cr);
  cairo_restore(cr);

  // Drops the clip before the border is drawn; the border is centred on the box edge and would
  // otherwise lose its outer half.
  cairo_restore(cr);

  cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
  cairo_set_line_width(cr, style.thinLine);
  SetColour(cr, kInk);
  cairo_stroke(cr);
  DrawViewTitle(cr, sheet, box, "elevation: Z over frame");
}

} // namespace plot::drawing
