// The plan view: relief and contours, then the flight's wedges, ticks, path, cut markers and
// labels, then the frame, the scale bar and the north arrow.
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/Angles.h"
#include "plot/Contours.h"
#include "plot/NiceNumber.h"
#include "plot/Relief.h"
#include "plot/SheetDrawing.h"
#include "plot/SheetText.h"

namespace plot::drawing {

namespace {

/// The page angle the camera faces in plan. A camera looking straight down or up faces where the
/// top of its image points: along its up direction when looking down, against it when looking up.
std::optional<double> PlanAngle(const FlightFrame& f) {
  double x = f.viewDirection.x, y = f.viewDirection.y;
  const double length = std::hypot(x, y, static_cast<double>(f.viewDirection.z));
  if (length == 0.0) return std::nullopt;
  if (std::hypot(x, y) < 1e-3 * length) {
    const double sign = f.viewDirection.z < 0.0f ? 1.0 : -1.0;
    x = sign * f.upDirection.x;
    y = sign * f.upDirection.y;
    if (std::hypot(x, y) < 1e-6) return std::nullopt;
  }
  return std::atan2(-y, x);  // page y runs south
}

void DrawTerrain(cairo_t* cr, const Sheet& sheet) {
  const PageBox& box = sheet.Plan().box;
  const double cell = sheet.CellSize();
  if (cairo_surface_t* relief = MakeReliefImage(sheet.Grid())) {
    PaintImage(cr, relief, box.left, box.top, cell);
    cairo_surface_destroy(relief);
  }

  const double interval = ContourInterval(sheet.Grid());
  if (interval <= 0.0) return;
  std::vector<float> minor, index;
  TraceContours(sheet.Grid(), interval, 5, [&](float u0, float v0, float u1, float v1, bool isIndex) {
    std::vector<float>& to = isIndex ? index : minor;
    to.insert(to.end(), {u0, v0, u1, v1});
  });
  const SheetStyle& style = sheet.Style();
  auto strokeSegments = [&](const std::vector<float>& segments, double width, double alpha) {
    for (std::size_t k = 0; k < segments.size(); k += 4) {
      cairo_move_to(cr, box.left + (segments[k] + 0.5) * cell, box.top + (segments[k + 1] + 0.5) * cell);
      cairo_line_to(cr, box.left + (segments[k + 2] + 0.5) * cell, box.top + (segments[k + 3] + 0.5) * cell);
    }
    cairo_set_line_width(cr, width);
    SetColour(cr, kContour, alpha);
    cairo_stroke(cr);
  };
  // Butt caps: the segments meet end to end, and round caps on thousands of them cost more to
  // fill than the lines themselves.
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  strokeSegments(minor, 0.55 * style.thinLine, 0.40);
  strokeSegments(index, 1.0 * style.thinLine, 0.60);
  cairo_restore(cr);
}

/// The plan's round coordinates: faint grid lines across the relief (drawn under the flight), and
/// ticks with numbers outside the view, X below it and Y turned along its left side.
void DrawGridLines(cairo_t* cr, const Sheet& sheet) {
  const PlanTransform& plan = sheet.Plan();
  const double step = sheet.PlanTickStep();
  const double right = plan.worldLeft + plan.box.Width() / plan.scale;
  const double bottom = plan.worldTop - plan.box.Height() / plan.scale;
  cairo_save(cr);
  for (double m = std::ceil(plan.worldLeft / step), count = 0; m * step <= right && count < 200; ++m, ++count) {
    const double x = plan.PageFromWorld(m * step, 0.0).x;
    cairo_move_to(cr, x, plan.box.top);
    cairo_line_to(cr, x, plan.box.bottom);
  }
  for (double m = std::ceil(bottom / step), count = 0; m * step <= plan.worldTop && count < 200; ++m, ++count) {
    const double y = plan.PageFromWorld(0.0, m * step).y;
    cairo_move_to(cr, plan.box.left, y);
    cairo_line_to(cr, plan.box.right, y);
  }
  cairo_set_line_width(cr, 0.6 * sheet.Style().thinLine);
  SetColour(cr, kInk, 0.16);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void DrawCoordinates(cairo_t* cr, const Sheet& sheet) {
  const PlanTransform& plan = sheet.Plan();
  const SheetStyle& style = sheet.Style();
  const double step = sheet.PlanTickStep();
  const double right = plan.worldLeft + plan.box.Width() / plan.scale;
  const double bottom = plan.worldTop - plan.box.Height() / plan.scale;
  std::vector<double> xs, ys;
  for (double m = std::ceil(plan.worldLeft / step), count = 0; m * step <= right && count < 200; ++m, ++count) {
    xs.push_back(m * step);
  }
  for (double m = std::ceil(bottom / step), count = 0; m * step <= plan.worldTop && count < 200; ++m, ++count) {
    ys.push_back(m * step);
  }
  const double tick = style.font * 0.35;
  cairo_save(cr);
  // The ticks first: drawing text starts a new path.
  for (double x : xs) {
    const double px = plan.PageFromWorld(x, 0.0).x;
    cairo_move_to(cr, px, plan.box.bottom);
    cairo_line_to(cr, px, plan.box.bottom + tick);
  }
  for (double y : ys) {
    const double py = plan.PageFromWorld(0.0, y).y;
    cairo_move_to(cr, plan.box.left, py);
    cairo_line_to(cr, plan.box.left - tick, py);
  }
  cairo_set_line_width(cr, style.thinLine);
  cairo_set_miter_limit(cr, Sheet::kPlanTickMark);
  SetColour(cr, kInk);
  cairo_stroke(cr);
  // Labels that would reach past the view's corners are left out: they would meet the other
  // edge's labels there.
  text::SetFont(cr, style.font);
  for (double x : xs) {
    const std::string label = FormatOnStep(x, step);
    const double px = plan.PageFromWorld(x, 0.0).x, half = text::Width(cr, label) / 2.0;
    if (px - half < plan.box.left - style.font * 0.3 || px + half > plan.box.right + style.font * 0.3) continue;
    text::Show(cr, label, px, plan.box.bottom + style.font * 0.55, text::Align::Centre, text::Anchor::Top);
  }
  for (double y : ys) {
    const double py = plan.PageFromWorld(0.0, y).y, half = text::Width(cr, FormatOnStep(y, step)) / 2.0;
    if (py - half < plan.box.top || py + half > plan.box.bottom) continue;
    cairo_save(cr);
    cairo_translate(cr, plan.box.left - style.font * 0.55, plan.PageFromWorld(0.0, y).y);
    cairo_rotate(cr, -base::kPi / 2.0);
    text::Show(cr, FormatOnStep(y, step), 0.0, 0.0, text::Align::Centre, text::Anchor::Baseline);
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

/// The scale bar at the view's lower left: a round length in scene units, at most a quarter of
/// the view. Returns the box it covers.
PageBox DrawScaleBar(cairo_t* cr, const Sheet& sheet) {
  const PlanTransform& plan = sheet.Plan();
  const SheetStyle& style = sheet.Style();
  const double length = RoundStepAtMost(0.25 * std::min(plan.box.Width(), plan.box.Height()) / plan.scale);
  const double bar = length * plan.scale;
  const double pad = style.font * 0.5;
  const double h = style.font * 0.45;
  const double x0 = plan.box.left + pad * 2.0;
  const double y1 = plan.box.bottom - pad * 2.0;
  text::SetFont(cr, style.font);
  const std::string label = FormatOnStep(length, length);
  const double labelWidth = text::Width(cr, label);
  const double width = std::max(bar, labelWidth);
  const PageBox back{x0 - pad, y1 - h - style.font * 1.3 - pad, x0 + width + pad, y1 + pad};

  cairo_save(cr);
  cairo_rectangle(cr, back.left, back.top, back.Width(), back.Height());
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.8);
  cairo_fill(cr);
  // Two halves, dark and light, so the bar reads as a measure rather than a line.
  cairo_rectangle(cr, x0, y1 - h, bar / 2.0, h);
  SetColour(cr, kInk);
  cairo_fill(cr);
  cairo_rectangle(cr, x0 + bar / 2.0, y1 - h, bar / 2.0, h);
  cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  cairo_fill_preserve(cr);
  cairo_rectangle(cr, x0, y1 - h, bar, h);
  cairo_set_line_width(cr, style.thinLine);
  SetColour(cr, kInk);
  cairo_stroke(cr);
  text::Show(cr, label, x0 + bar / 2.0, y1 - h - style.font * 0.35, text::Align::Centre, text::Anchor::Baseline);
  cairo_restore(cr);
  return back;
}

/// The north arrow at the view's upper right; returns the box it covers.
PageBox DrawNorthArrow(cairo_t* cr, const Sheet& sheet) {
  const PageBox& box = sheet.Plan().box;
  const SheetStyle& style = sheet.Style();
  const double s = style.font;
  const double cx = box.right - s * 1.4;
  const double tip = box.top + s * 2.2;
  cairo_save(cr);
  cairo_move_to(cr, cx, tip);
  cairo_line_to(cr, cx + s * 0.45, tip + s * 1.3);
  cairo_line_to(cr, cx, tip + s * 1.0);
  cairo_line_to(cr, cx - s * 0.45, tip + s * 1.3);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 2.0 * style.thinLine);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.85);
  cairo_stroke_preserve(cr);
  SetColour(cr, kInk);
  cairo_fill(cr);
  text::SetFont(cr, style.font, true);
  text::ShowWithHalo(cr, "N", cx, tip - s * 0.3, text::Align::Centre, text::Anchor::Baseline, kInk);
  cairo_restore(cr);
  return {cx - s, tip - s * 1.3, cx + s, tip + s * 1.5};
}

} // namespace

void DrawPlan(cairo_t* cr, const Sheet& sheet, const std::vector<PagePoint>& points) {
  const PageBox& box = sheet.Plan().box;
  const SheetStyle& style = sheet.Style();
  const std::vector<FlightFrame>& frames = sheet.Frames().frames;

  cairo_save(cr);
  cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
  cairo_clip(cr);
  SetColour(cr, kNoTerrain);
  cairo_paint(cr);
  DrawTerrain(cr, sheet);
  DrawGridLines(cr, sheet);

  for (std::size_t k : sheet.WedgeFrames()) {
    const FlightFrame& f = frames[k];
    const std::optional<double> angle = PlanAngle(f);
    if (!angle || !(f.horizontalFov > 0.0f && f.horizontalFov < base::kPi)) continue;
    FillWedge(cr, points[k], *angle, f.horizontalFov / 2.0, style.wedgeRadius, sheet.FrameColour(k), style.thinLine);
  }
  StrokePath(cr, sheet, points, Sheet::kPlanPathMark);
  // Over the path: a camera looking where it flies has its ticks along the line.
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (std::size_t k : sheet.TickFrames()) {
    const std::optional<double> angle = PlanAngle(frames[k]);
    if (!angle) continue;
    cairo_move_to(cr, points[k].x, points[k].y);
    cairo_line_to(cr, points[k].x + std::cos(*angle) * style.tickLength, points[k].y + std::sin(*angle) * style.tickLength);
  }
  cairo_set_line_width(cr, 1.3 * style.thinLine);
  SetColour(cr, kInk, 0.9);
  cairo_stroke(cr);
  cairo_restore(cr);

  for (std::size_t cut : sheet.Cuts()) {
    StrokeCross(cr, points[cut], style.font * 0.45, 1.6 * style.thinLine, kWarning);
  }
  // The start as a ring, the end as a square, in their frames' colours.
  cairo_save(cr);
  const double r = style.pathWidth * 1.6;
  cairo_arc(cr, points.front().x, points.front().y, r, 0.0, 2.0 * base::kPi);
  cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  cairo_fill_preserve(cr);
  SetColour(cr, sheet.FrameColour(0));
  cairo_set_line_width(cr, style.pathWidth * 0.9);
  cairo_stroke(cr);
  cairo_rectangle(cr, points.back().x - r, points.back().y - r, 2.0 * r, 2.0 * r);
  SetColour(cr, sheet.FrameColour(frames.size() - 1));
  cairo_fill_preserve(cr);
  SetColour(cr, kCasing);
  cairo_set_line_width(cr, style.thinLine);
  cairo_stroke(cr);
  cairo_restore(cr);

  std::vector<PageBox> taken;
  taken.push_back(DrawScaleBar(cr, sheet));
  taken.push_back(DrawNorthArrow(cr, sheet));
  DrawFrameLabels(cr, sheet, points, box, taken);
  cairo_restore(cr);

  DrawViewFrame(cr, sheet, box, "plan: X east, Y north");
  DrawCoordinates(cr, sheet);
}

} // namespace plot::drawing
