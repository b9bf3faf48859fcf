/*
 * Measures, fits and draws single lines of text at an anchored position. Box, Show and
 * ShowWithHalo all pass through Origin, which turns alignment and anchor into the left baseline
 * point cairo draws from, so a measured box matches the text drawn with the same arguments.
 * Measuring and drawing use the font current in the context, so SetFont has to come first.
 */
#include "plot/SheetText.h"

#include <fontconfig/fontconfig.h>

#include "base/Utf16.h"

namespace plot::text {

namespace {

constexpr double kDigitHeight = 0.73;  // of the font size, DejaVu Sans
constexpr double kDescent = 0.24;

double FontSize(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_font_matrix(cr, &m);
  // cairo_set_font_size makes a plain scaling matrix, so either diagonal entry is the size.
  return m.yy;
}

PagePoint Origin(cairo_t* cr, const std::string& text, double x, double y, Align align, Anchor anchor) {
  const double size = FontSize(cr);
  if (align != Align::Left) {
    const double w = Width(cr, text);
    x -= align == Align::Centre ? w / 2.0 : w;
  }
  // y runs down, so adding lowers the baseline: at size 10 it lands 3.65 below y and the digits
  // reach 3.65 above it.
  if (anchor == Anchor::Middle) y += size * kDigitHeight / 2.0;
  if (anchor == Anchor::Top) y += size * kDigitHeight;
  return {x, y};
}

} // namespace

void SetFont(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

double Width(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // The advance, unlike the ink width, counts trailing spaces.
  return extents.x_advance;
}

PageBox Box(cairo_t* cr, const std::string& text, double x, double y, Align align, Anchor anchor) {
  const PagePoint o = Origin(cr, text, x, y, align, anchor);
  const double size = FontSize(cr);
  return {o.x, o.y - size * kDigitHeight, o.x + Width(cr, text), o.y + size * kDescent};
}

void Show(cairo_t* cr, const std::string& text, double x, double y, Align align, Anchor anchor) {
  const PagePoint o = Origin(cr, text, x, y, align, anchor);
  cairo_move_to(cr, o.x, o.y);
  cairo_show_text(cr, text.c_str());
  // Showing text leaves a current point behind it, which a following line or arc would otherwise
  // connect to.
  cairo_new_path(cr);
}

void ShowWithHalo(cairo_t* cr, const std::string& text, double x, double y, Align align, Anchor anchor,
                  const Rgb& colour) {
  const PagePoint o = Origin(cr, text, x, y, align, anchor);
  cairo_save(cr);
  cairo_move_to(cr, o.x, o.y);
  cairo_text_path(cr, text.c_str());
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.85);
  cairo_set_line_width(cr, FontSize(cr) * 0.28);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The fill comes last to cover the inner half of this stroke, leaving 0.14 font sizes of halo
  // outside the glyphs.
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_fill(cr);
  cairo_restore(cr);
}

std::string Fit(cairo_t* cr, const std::string& text, double maxWidth) {
  if (Width(cr, text) <= maxWidth) return text;
  std::string prefix = text;
  while (!prefix.empty()) {
    // Drop one whole UTF-8 character: its continuation bytes (10xxxxxx), then its first byte.
    unsigned char dropped = 0;
    do {
      dropped = static_cast<unsigned char>(prefix.back());
      prefix.pop_back();
    } while (!prefix.empty() && (dropped & 0xC0) == 0x80);
    if (Width(cr, prefix + "...") <= maxWidth) return prefix + "...";
  }
  // Returned even when the dots alone are wider than maxWidth.
  return "...";
}

} // namespace plot::text

namespace plot::text {

std::string ValidUtf8(const std::string& text) {
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < text.size();) {
    const base::Utf8Char c = base::DecodeUtf8At(text, k);
    // NUL would end the string cairo sees; control characters have no glyph.
    if (c.valid && c.code >= 0x20) {
      out.append(text, k, c.length);
      k += c.length;
    } else {
      out += kReplacement;
      // Moves on by a single byte, so decoding resumes at the next one and a valid character after
      // a bad byte survives.
      ++k;
    }
  }
  return out;
}

void ReleaseFontCaches() {
  // cairo goes first because its font caches hold fontconfig objects.
  cairo_debug_reset_static_data();
  FcFini();
}

} // namespace plot::text
