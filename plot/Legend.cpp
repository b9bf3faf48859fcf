// The legend column: the frame ramp with frame numbers, the height tint with heights, and a key
// to the marks, each as far as the room allows.
#include <algorithm>
#include <cmath>

#include "plot/Contours.h"
#include "plot/NiceNumber.h"
#include "plot/SheetDrawing.h"
#include "plot/SheetText.h"

namespace plot::drawing {

namespace {

// Shared by LegendWidth and DrawLegend, so the width measured is that of the titles drawn.
constexpr const char* kFrameTitle = "frame";
constexpr const char* kHeightTitle = "height";
// The key's texts, for the column's width; the contour entry adds its interval.
constexpr const char* kKeyTexts[] = {"view, fov", "ground", "below ground", "cut", "view: no terrain", "contour 0000"};

/// A vertical colour bar from top to bottom with value labels at its right: the end values and
/// round values between them wherever they keep clear of each other.
template <class Colour>
void DrawScale(cairo_t* cr, const SheetStyle& style, double left, double top, double bottom, double topValue,
               double bottomValue, bool integers, Colour colourAt) {
  const double width = style.legendBar;
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, top, 0.0, bottom);
  constexpr int kStops = 32;
  // Runs to kStops inclusive, giving 33 stops with one exactly at each end; cairo blends linearly
  // between them.
  for (int s = 0; s <= kStops; ++s) {
    const Rgb c = colourAt(static_cast<double>(s) / kStops);
    cairo_pattern_add_color_stop_rgb(gradient, static_cast<double>(s) / kStops, c.r, c.g, c.b);
  }
  cairo_rectangle(cr, left, top, width, bottom - top);
  cairo_set_source(cr, gradient);
  // Keeps the rectangle's path so that the stroke below outlines the same bar.
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern, so ours can go once it is the source.
  cairo_pattern_destroy(gradient);
  cairo_set_line_width(cr, style.thinLine);
  SetColour(cr, kInk);
  cairo_stroke(cr);

  text::SetFont(cr, style.font);
  // Signed: negative when values fall down the page, as heights do. yOf relies on the sign; from
  // 300 at the top to 100 at the bottom, 250 lies (250 - 300) / -200 = 0.25 of the way down.
  const double span = bottomValue - topValue;
  const double height = bottom - top;
  const double spacing = style.font * 1.9;
  const int room = std::max(1, static_cast<int>(height / spacing));
  // As many steps as there is room for labels. With a font of 10 the spacing is 19, so a bar 200
  // high has room for 10, and a span of 95 asks for a round step of at least 9.5.
  double step = RoundStepAtLeast(std::fabs(span) / room);
  // Keeps short flights from getting fractional frame labels: a span of 4 over room for 10 asks
  // for 0.4 and gets 1.
  if (integers) step = std::max(1.0, step);
  auto yOf = [&](double v) { return span == 0.0 ? top : top + (v - topValue) / span * height; };
  const double labelX = left + width + style.font * 0.5;
  // The end labels hang inside the bar's span, clear of the title above and the next section.
  auto label = [&](double v, const std::string& textValue, text::Anchor anchor = text::Anchor::Middle) {
    const double y = yOf(v);
    cairo_move_to(cr, left + width, y);
    cairo_line_to(cr, left + width + style.font * 0.3, y);
    cairo_stroke(cr);
    text::Show(cr, textValue, labelX, y, text::Align::Left, anchor);
  };
  // End values seldom fall on the step, so heights are formatted on a tenth of it.
  auto endText = [&](double v) { return integers ? FormatOnStep(v, 1.0) : FormatOnStep(v, step / 10.0); };
  label(topValue, endText(topValue), text::Anchor::Top);
  // On a bar shorter than one label spacing the two end labels would collide, so only the top one
  // is drawn.
  if (bottom - top >= spacing) label(bottomValue, endText(bottomValue), text::Anchor::Baseline);
  // With a single value there is nothing between the ends to label.
  if (span == 0.0) return;
  const double low = std::min(topValue, bottomValue), high = std::max(topValue, bottomValue);
  // m counts multiples of step, so rounding errors don't add up from label to label: low 103 with
  // step 10 starts at m = 11, which is 110. The count caps the labels should the step be tiny
  // against the span.
  for (double m = std::ceil(low / step), count = 0; m * step <= high && count < 100; ++m, ++count) {
    const double y = yOf(m * step);
    if (std::fabs(y - top) < spacing * 0.9 || std::fabs(y - bottom) < spacing * 0.9) continue;
    label(m * step, FormatOnStep(m * step, step));
  }
}

/// The key, one row a mark, as many rows as fit between top and bottom.
void DrawKey(cairo_t* cr, const Sheet& sheet, double left, double top, double bottom) {
  const SheetStyle& style = sheet.Style();
  const double row = style.font * 1.6;
  const double swatch = style.font * 1.5;
  const double textX = left + swatch + style.font * 0.5;
  double y = top + row / 2.0;
  text::SetFont(cr, style.font);
  auto entry = [&](const std::string& label, auto&& draw) {
    // A row that doesn't fit is dropped without moving y. Rows are equally high, so the ones after
    // it are dropped too, and the order of the entries below is their priority.
    if (y + row / 2.0 > bottom) return;
    // Confines the mark's line width, cap and colour to its swatch; the round cap of the
    // below-ground mark would otherwise carry over to later strokes.
    cairo_save(cr);
    draw(PagePoint{left, y - style.font * 0.45}, PagePoint{left + swatch, y + style.font * 0.45});
    cairo_restore(cr);
    SetColour(cr, kInk);
    text::Show(cr, label, textX, y, text::Align::Left, text::Anchor::Middle);
    y += row;
  };
  // One colour from the middle of the frame ramp stands for the wedges, whose colour on the sheet
  // varies by frame.
  const Rgb mid = FrameRamp(0.5);
  entry("view, fov", [&](PagePoint a, PagePoint b) {
    FillWedge(cr, {a.x, (a.y + b.y) / 2.0}, 0.0, 0.45, b.x - a.x, mid, style.thinLine);
    cairo_move_to(cr, a.x, (a.y + b.y) / 2.0);
    cairo_line_to(cr, a.x + (b.x - a.x) * 0.7, (a.y + b.y) / 2.0);
    cairo_set_line_width(cr, 1.3 * style.thinLine);
    SetColour(cr, kInk);
    cairo_stroke(cr);
  });
  // From here on, an entry is made only if the sheet has what it explains, so the key spends no
  // rows on absent marks.
  if (sheet.Grid().HasTerrain()) {
    entry("ground", [&](PagePoint a, PagePoint b) {
      cairo_rectangle(cr, a.x, a.y, b.x - a.x, b.y - a.y);
      SetColour(cr, kGround);
      cairo_fill(cr);
    });
  }
  if (!sheet.BelowGround().empty()) {
    entry("below ground", [&](PagePoint a, PagePoint b) {
      cairo_rectangle(cr, a.x, a.y, b.x - a.x, b.y - a.y);
      SetColour(cr, kWarning, 0.16);
      cairo_fill(cr);
      cairo_move_to(cr, a.x + 2.0, (a.y + b.y) / 2.0);
      cairo_line_to(cr, b.x - 2.0, (a.y + b.y) / 2.0);
      cairo_set_line_width(cr, style.pathWidth + 4.0 * style.thinLine);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      SetColour(cr, kWarning);
      cairo_stroke(cr);
    });
  }
  if (!sheet.Cuts().empty()) {
    entry("cut", [&](PagePoint a, PagePoint b) {
      StrokeCross(cr, {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}, style.font * 0.4, 1.6 * style.thinLine, kWarning);
    });
  }
  if (!sheet.ViewBoxes().empty()) {
    entry("view: no terrain", [&](PagePoint a, PagePoint b) {
      cairo_rectangle(cr, a.x, a.y, b.x - a.x, b.y - a.y);
      const std::uint32_t beyond = kViewBeyondTerrain;
      // Unpacks red, green and blue from the high byte down: 0x336699 would give 0.2, 0.4, 0.6.
      cairo_set_source_rgb(cr, ((beyond >> 16) & 0xff) / 255.0, ((beyond >> 8) & 0xff) / 255.0, (beyond & 0xff) / 255.0);
      cairo_fill(cr);
    });
  }
  const double interval = ContourInterval(sheet.Grid());
  if (interval > 0.0) {
    // The interval is formatted on itself as the step. LegendWidth can't know it and reserves the
    // width of four digits.
    entry("contour " + FormatOnStep(interval, interval), [&](PagePoint a, PagePoint b) {
      cairo_move_to(cr, a.x, (a.y + b.y) / 2.0);
      // The control points sit on the swatch's opposite edges, which bends the line into an S.
      cairo_curve_to(cr, a.x + (b.x - a.x) * 0.4, a.y, a.x + (b.x - a.x) * 0.6, b.y, b.x, (a.y + b.y) / 2.0);
      cairo_set_line_width(cr, style.thinLine);
      SetColour(cr, kContour, 0.8);
      cairo_stroke(cr);
    });
  }
}

} // namespace

// Takes the widest of three layouts, with the same offsets the drawing uses: bar, gap and scale
// labels; swatch and gap (1.5 + 0.5 fonts) and key text; titles. With a font of 10, a bar of 12,
// labels 30, key texts 70 and titles 40, that is max(47, 90, 40) = 90. A new text in DrawKey must
// also go into kKeyTexts to be measured. The context is left with the title font set.
double LegendWidth(cairo_t* cr, const SheetStyle& style, const std::vector<std::string>& scaleLabels) {
  text::SetFont(cr, style.font);
  double labels = 0.0;
  for (const std::string& label : scaleLabels) labels = std::max(labels, text::Width(cr, label));
  double key = 0.0;
  for (const char* entry : kKeyTexts) key = std::max(key, text::Width(cr, entry));
  text::SetFont(cr, style.font, true);
  const double titles = std::max(text::Width(cr, kFrameTitle), text::Width(cr, kHeightTitle));
  return std::max({style.legendBar + style.font * 0.5 + labels, style.font * 2.0 + key, titles});
}

// The scales span the plan's height and the key starts level with the profile's top. The sheet
// must hold at least one frame, since front and back are read unchecked.
void DrawLegend(cairo_t* cr, const Sheet& sheet) {
  const PageBox& column = sheet.LegendBox();
  const SheetStyle& style = sheet.Style();
  const PageBox& plan = sheet.Plan().box;
  const std::vector<FlightFrame>& frames = sheet.Frames().frames;
  const bool terrain = sheet.Grid().HasTerrain();

  // Each scale's title sits above its bar as the views' titles sit above theirs.
  cairo_save(cr);
  // Between the sections: room for the end label hanging below the first bar and the title.
  const double sectionGap = style.font * 2.4;
  // With terrain the two bars share the plan equally: a height of 400 and a gap of 24 give 188
  // each. Without it the frame bar takes 70 percent.
  const double framesBottom = terrain ? plan.top + (plan.Height() - sectionGap) / 2.0 : plan.top + plan.Height() * 0.7;
  auto title = [&](const char* name, double barTop) {
    text::SetFont(cr, style.font, true);
    SetColour(cr, kInk);
    text::Show(cr, name, column.left, barTop - style.font * 0.45, text::Align::Left, text::Anchor::Baseline);
  };

  title(kFrameTitle, plan.top);
  const double first = frames.front().frame, last = frames.back().frame;
  DrawScale(cr, style, column.left, plan.top, framesBottom, first, last, true,
            [&](double t) { return sheet.ColourOfFrame(first + t * (last - first)); });

  if (terrain) {
    const double top = framesBottom + sectionGap;
    title(kHeightTitle, top);
    const double high = sheet.Grid().MaxHeight(), low = sheet.Grid().MinHeight();
    // High is passed as the top value, so the tint runs backwards: t = 0 at the top asks for
    // HeightTint(1).
    DrawScale(cr, style, column.left, top, plan.bottom, high, low, false,
              [&](double t) { return HeightTint(1.0 - t); });
  }
  DrawKey(cr, sheet, column.left, sheet.Profile().box.top, sheet.LegendBox().bottom);
  cairo_restore(cr);
}

} // namespace plot::drawing
