// The marks both views share: the flight path, field-of-view wedges, cut markers, view titles.
#include <algorithm>
#include <cmath>

#include "plot/SheetDrawing.h"
#include "plot/SheetText.h"

namespace plot::drawing {

namespace {

constexpr double kMinStep = 1.0 / 3.0;

/// Index of the flight entry with this frame number (frames increase strictly).
std::size_t IndexOf(const std::vector<FlightFrame>& frames, int frame) {
  auto at = std::lower_bound(frames.begin(), frames.end(), frame,
                             [](const FlightFrame& f, int number) { return f.frame < number; });
  return static_cast<std::size_t>(at - frames.begin());
}

/// Adds points a..b to the current path, skipping points that would not move the pen; the ends
/// are always kept. A single point becomes a dot under round caps.
void AddPolyline(cairo_t* cr, const std::vector<PagePoint>& p, std::size_t a, std::size_t b) {
  cairo_move_to(cr, p[a].x, p[a].y);
  if (a == b) {
    cairo_line_to(cr, p[a].x, p[a].y);
    return;
  }
  PagePoint last = p[a];
  for (std::size_t k = a + 1; k <= b; ++k) {
    const double dx = p[k].x - last.x, dy = p[k].y - last.y;
    if (k == b || dx * dx + dy * dy >= kMinStep * kMinStep) {
      cairo_line_to(cr, p[k].x, p[k].y);
      last = p[k];
    }
  }
}

} // namespace

void SetColour(cairo_t* cr, const Rgb& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void StrokePath(cairo_t* cr, const Sheet& sheet, const std::vector<PagePoint>& points, double mark) {
  const std::vector<FlightFrame>& frames = sheet.Frames().frames;
  const SheetStyle& style = sheet.Style();
  const std::size_t n = points.size();
  if (n == 0) return;
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

  // Runs of frames with no cut inside: [start, end] inclusive.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t start = 0;
  for (std::size_t cut : sheet.Cuts()) {
    runs.emplace_back(start, cut - 1);
    start = cut;
  }
  runs.emplace_back(start, n - 1);

  for (const auto& [a, b] : runs) AddPolyline(cr, points, a, b);
  cairo_set_line_width(cr, style.pathWidth + 2.2 * style.thinLine);
  SetColour(cr, kCasing, 0.75);
  cairo_stroke(cr);

  for (const FrameRange& range : sheet.BelowGround()) {
    AddPolyline(cr, points, IndexOf(frames, range.first), IndexOf(frames, range.last));
  }
  cairo_set_line_width(cr, style.pathWidth + 4.0 * style.thinLine);
  SetColour(cr, kWarning);
  cairo_stroke(cr);

  cairo_save(cr);
  const double dash[2] = {3.0 * style.thinLine, 2.0 * style.thinLine};
  cairo_set_dash(cr, dash, 2, 0.0);
  cairo_set_line_width(cr, style.thinLine);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (std::size_t cut : sheet.Cuts()) {
    cairo_move_to(cr, points[cut - 1].x, points[cut - 1].y);
    cairo_line_to(cr, points[cut].x, points[cut].y);
  }
  SetColour(cr, kInk, 0.8);
  cairo_stroke(cr);
  cairo_restore(cr);

  // The ramp: one stroke per colour step within a run, ending on the next step's first point so
  // the line has no gaps.
  cairo_set_line_width(cr, style.pathWidth);
  cairo_set_miter_limit(cr, mark);
  for (const auto& [a, b] : runs) {
    std::size_t from = a;
    while (from <= b) {
      const int step = sheet.ColourStep(frames[from].frame);
      std::size_t to = from;
      while (to < b && sheet.ColourStep(frames[to + 1].frame) == step) ++to;
      AddPolyline(cr, points, from, std::min(to + 1, b));
      SetColour(cr, sheet.FrameColour(from));
      cairo_stroke(cr);
      from = to + 1;
    }
  }
  cairo_restore(cr);
}

void FillWedge(cairo_t* cr, PagePoint at, double angle, double half, double r, const Rgb& colour, double thin) {
  cairo_save(cr);
  cairo_move_to(cr, at.x, at.y);
  cairo_arc(cr, at.x, at.y, r, angle - half, angle + half);
  cairo_close_path(cr);
  SetColour(cr, colour, 0.22);
  cairo_fill_preserve(cr);
  SetColour(cr, colour, 0.75);
  cairo_set_line_width(cr, thin);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void DrawViewTitle(cairo_t* cr, const Sheet& sheet, const PageBox& box, const std::string& title) {
  cairo_save(cr);
  text::SetFont(cr, sheet.Style().font, true);
  SetColour(cr, kInk);
  text::Show(cr, title, box.left, box.top - sheet.Style().font * 0.45, text::Align::Left, text::Anchor::Baseline);
  cairo_restore(cr);
}

void StrokeCross(cairo_t* cr, PagePoint at, double s, double width, const Rgb& colour) {
  cairo_save(cr);
  cairo_move_to(cr, at.x - s, at.y - s);
  cairo_line_to(cr, at.x + s, at.y + s);
  cairo_move_to(cr, at.x - s, at.y + s);
  cairo_line_to(cr, at.x + s, at.y - s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, width + 2.0);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.9);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, width);
  SetColour(cr, colour);
  cairo_stroke(cr);
  cairo_restore(cr);
}

} // namespace plot::drawing
