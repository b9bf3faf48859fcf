// The marks both views share: the flight path, field-of-view wedges, frame labels, cut markers,
// view titles, images.
#include <algorithm>
#include <cmath>

#include "plot/PngWriter.h"
#include "plot/SheetDrawing.h"
#include "plot/SheetText.h"

namespace plot::drawing {

namespace {

// In page units. AddPolyline compares squared distances with its square, 1/9, so no square root is
// taken per point.
constexpr double kMinStep = 1.0 / 3.0;

/// Index of the flight entry with this frame number (frames increase strictly).
std::size_t IndexOf(const std::vector<FlightFrame>& frames, int frame) {
  // Finds the first entry not below the wanted number. A number missing from the flight gives the
  // next higher entry, and one past the end gives frames.size(), so callers must pass frame
  // numbers the flight holds.
  auto at = std::lower_bound(frames.begin(), frames.end(), frame,
                             [](const FlightFrame& f, int number) { return f.frame < number; });
  return static_cast<std::size_t>(at - frames.begin());
}

/// Adds points a..b to the current path, skipping points that would not move the pen; the ends
/// are always kept. A single point becomes a dot under round caps.
void AddPolyline(cairo_t* cr, const std::vector<PagePoint>& p, std::size_t a, std::size_t b) {
  // Starts a new subpath, so several calls can pile up pieces that one stroke then draws together.
  // Needs a <= b, both valid indices.
  cairo_move_to(cr, p[a].x, p[a].y);
  if (a == b) {
    cairo_line_to(cr, p[a].x, p[a].y);
    return;
  }
  // Distance is measured from the last point kept, not from the previous point, so slow drift adds
  // up: with steps of 0.2 in a line, the first is skipped and the second, at 0.4, is drawn.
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

// Paints from the bottom up: casing, below-ground warning, dashed cuts, ramp. The order matters,
// since each wider stroke shows only as a rim beside the ramp: the casing by 1.1 thin lines on
// each side, the warning by 2, which hides the casing there.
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
  // A cut is the index of the first point after the break, so cuts must ascend and lie within
  // 1..n-1. Ten points with cuts 4 and 7 give the runs [0, 3], [4, 6] and [7, 9].
  for (std::size_t cut : sheet.Cuts()) {
    runs.emplace_back(start, cut - 1);
    start = cut;
  }
  runs.emplace_back(start, n - 1);

  // All runs go into one path and one stroke, so the translucent casing does not darken where the
  // flight crosses itself.
  for (const auto& [a, b] : runs) AddPolyline(cr, points, a, b);
  cairo_set_line_width(cr, style.pathWidth + 2.2 * style.thinLine);
  SetColour(cr, kCasing, 0.75);
  cairo_stroke(cr);

  // The ranges hold frame numbers while points goes by index, hence the lookup. A range of one
  // frame becomes a dot.
  for (const FrameRange& range : sheet.BelowGround()) {
    AddPolyline(cr, points, IndexOf(frames, range.first), IndexOf(frames, range.last));
  }
  cairo_set_line_width(cr, style.pathWidth + 4.0 * style.thinLine);
  SetColour(cr, kWarning);
  cairo_stroke(cr);

  // The inner save keeps the dashes and butt caps away from the ramp, which needs a solid line
  // with round caps.
  cairo_save(cr);
  const double dash[2] = {3.0 * style.thinLine, 2.0 * style.thinLine};
  cairo_set_dash(cr, dash, 2, 0.0);
  cairo_set_line_width(cr, style.thinLine);
  // Round caps would lengthen each dash by half a line width at both ends and shrink the gap from
  // two thin lines to one.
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
  // Joins are round here, so the miter limit changes nothing on the page and is free to carry
  // mark.
  cairo_set_miter_limit(cr, mark);
  for (const auto& [a, b] : runs) {
    std::size_t from = a;
    while (from <= b) {
      const int step = sheet.ColourStep(frames[from].frame);
      std::size_t to = from;
      while (to < b && sheet.ColourStep(frames[to + 1].frame) == step) ++to;
      // For a run [0, 5] whose first three frames share one step and last three another, this
      // strokes 0..3 and then 3..5. The min keeps the last stroke from reaching over the cut into
      // the next run.
      AddPolyline(cr, points, from, std::min(to + 1, b));
      SetColour(cr, sheet.FrameColour(from));
      cairo_stroke(cr);
      from = to + 1;
    }
  }
  cairo_restore(cr);
}

void FillWedge(cairo_t* cr, PagePoint at, double angle, double half, double r, const Rgb& colour, double thin,
               double mark) {
  cairo_save(cr);
  cairo_move_to(cr, at.x, at.y);
  // The current point is the centre, so the arc first adds a straight edge to its start, and
  // closing the path adds the other edge. half must not be negative, or cairo would sweep the long
  // way round.
  cairo_arc(cr, at.x, at.y, r, angle - half, angle + half);
  cairo_close_path(cr);
  SetColour(cr, colour, 0.22);
  // The path is preserved through fill and halo so that all three paints follow the same shape.
  cairo_fill_preserve(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The halo is 1.9 thin lines wider than the outline, leaving 0.95 of white on each side.
  cairo_set_line_width(cr, 3.2 * thin);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.85);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 1.3 * thin);
  cairo_set_miter_limit(cr, mark);
  SetColour(cr, colour);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void PaintImage(cairo_t* cr, cairo_surface_t* image, double x, double y, double scale) {
  if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_SVG) {
    // On the heap because the surface keeps pointing at these bytes after this function returns.
    // Once attached, cairo owns the string and frees it through the callback; if encoding or
    // attaching fails, it is deleted here and the image is painted without it.
    auto* png = new std::string(EncodePng(image, true));
    if (png->empty() || cairo_surface_set_mime_data(image, CAIRO_MIME_TYPE_PNG,
                                                    reinterpret_cast<const unsigned char*>(png->data()), png->size(),
                                                    [](void* data) { delete static_cast<std::string*>(data); },
                                                    png) != CAIRO_STATUS_SUCCESS) {
      delete png;
    }
  }
  cairo_save(cr);
  // Translation comes before scaling so that x and y stay in page units instead of being
  // multiplied by scale.
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, image, 0.0, 0.0);
  // The filter belongs to the pattern made by the call above, so it can only be set after it. At
  // scale 1 nearest keeps the pixels sharp.
  cairo_pattern_set_filter(cairo_get_source(cr), scale == 1.0 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

namespace {

// Strict comparisons: boxes that merely share an edge do not overlap.
bool Overlaps(const PageBox& a, const PageBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const PageBox& inner, const PageBox& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// A negative amount shrinks the box.
PageBox Grow(PageBox b, double by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

} // namespace

void DrawFrameLabels(cairo_t* cr, const Sheet& sheet, const std::vector<PagePoint>& points, const PageBox& view,
                     std::vector<PageBox>& taken) {
  const std::vector<FlightFrame>& frames = sheet.Frames().frames;
  const SheetStyle& style = sheet.Style();
  const PageBox inner = Grow(view, -2.0);
  std::vector<std::size_t> order = sheet.LabelFrames();
  // The ends claim their places before other labels can crowd them out; the rest keep their order.
  std::stable_partition(order.begin(), order.end(),
                        [&](std::size_t k) { return k == 0 || k + 1 == frames.size(); });
  // Must precede the loop, since text::Box measures in the current font.
  text::SetFont(cr, style.font);
  const double offset = style.font * 0.8;
  for (std::size_t k : order) {
    const std::string label = std::to_string(frames[k].frame);
    const PagePoint& p = points[k];
    const PagePoint& before = points[k > 0 ? k - 1 : k];
    const PagePoint& after = points[k + 1 < points.size() ? k + 1 : k];
    // The direction of travel is taken from the neighbours on both sides; the first and last
    // points stand in for the neighbour they lack.
    double dx = after.x - before.x, dy = after.y - before.y;
    const double length = std::hypot(dx, dy);
    if (length > 0.0) {
      dx /= length;
      dy /= length;
    } else {
      // Neighbours at the same place give no direction, so travel to the right is assumed, which
      // tries below the point and then above it.
      dx = 1.0;
      dy = 0.0;
    }
    // Across the path first (both sides), then along it, then the four plain directions.
    const PagePoint tries[] = {{-dy, dx}, {dy, -dx}, {-dx, -dy}, {dx, dy}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const PagePoint& t : tries) {
      const double x = p.x + t.x * offset;
      const double y = p.y + t.y * offset;
      // The text grows away from its point: a place to the right is left aligned, one to the left
      // right aligned, and one straight above is centred and raised by 0.8 + 0.4 = 1.2 font sizes.
      const text::Align align = t.x > 0.35 ? text::Align::Left : (t.x < -0.35 ? text::Align::Right : text::Align::Centre);
      const double shiftY = t.y > 0.35 ? style.font * 0.4 : (t.y < -0.35 ? -style.font * 0.4 : 0.0);
      const PageBox box = text::Box(cr, label, x, y + shiftY, align, text::Anchor::Middle);
      if (!Inside(box, inner)) continue;
      // Only the candidate is grown, while taken stores plain boxes, so labels keep a gap of one
      // unit and not two.
      if (std::any_of(taken.begin(), taken.end(), [&](const PageBox& b) { return Overlaps(Grow(box, 1.0), b); })) {
        continue;
      }
      text::ShowWithHalo(cr, label, x, y + shiftY, align, text::Anchor::Middle, kInk);
      taken.push_back(box);
      // A label whose eight places all fail is left out.
      break;
    }
  }
}

void DrawViewTitle(cairo_t* cr, const Sheet& sheet, const PageBox& box, const std::string& title) {
  // Also restores the font, so the bold face does not leak into text drawn later.
  cairo_save(cr);
  text::SetFont(cr, sheet.Style().font, true);
  SetColour(cr, kInk);
  text::Show(cr, title, box.left, box.top - sheet.Style().font * 0.45, text::Align::Left, text::Anchor::Baseline);
  cairo_restore(cr);
}

void DrawViewFrame(cairo_t* cr, const Sheet& sheet, const PageBox& box, const std::string& title) {
  cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
  cairo_set_line_width(cr, sheet.Style().thinLine);
  SetColour(cr, kInk);
  cairo_stroke(cr);
  DrawViewTitle(cr, sheet, box, title);
}

cairo_surface_t* NewImageSurface(int width, int height) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // cairo reports failure through an error surface, not a null pointer, and that surface still has
  // to be released.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  cairo_surface_flush(image);
  return image;
}

void StrokeCross(cairo_t* cr, PagePoint at, double s, double width, const Rgb& colour) {
  cairo_save(cr);
  cairo_move_to(cr, at.x - s, at.y - s);
  cairo_line_to(cr, at.x + s, at.y + s);
  cairo_move_to(cr, at.x - s, at.y + s);
  cairo_line_to(cr, at.x + s, at.y - s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // One unit of white shows on each side of the coloured stroke, which reuses the same path.
  cairo_set_line_width(cr, width + 2.0);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.9);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, width);
  SetColour(cr, colour);
  cairo_stroke(cr);
  cairo_restore(cr);
}

} // namespace plot::drawing
