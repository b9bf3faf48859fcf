#pragma once
// Text on the sheet through cairo's toy text API in DejaVu Sans (Debian's fonts-dejavu-core,
// found through fontconfig). Layout and drawing measure with the same calls, so what Prepare
// reserves is what Draw uses.
#include <cairo.h>

#include <string>

#include "plot/Colours.h"
#include "plot/SheetTransform.h"

namespace plot::text {

enum class Align { Left, Centre, Right };
/// Which height of the text y gives: its baseline, the middle of its digits, the top of its digits.
enum class Anchor { Baseline, Middle, Top };

void SetFont(cairo_t* cr, double size, bool bold = false);
/// Advance width of text in the current font.
double Width(cairo_t* cr, const std::string& text);
/// The box text covers when placed at (x, y), from the top of its digits to below its descenders.
PageBox Box(cairo_t* cr, const std::string& text, double x, double y, Align align, Anchor anchor);
/// Draws text in the current source.
void Show(cairo_t* cr, const std::string& text, double x, double y, Align align, Anchor anchor);
/// Draws text in colour over a white outline, readable over the relief and the path.
void ShowWithHalo(cairo_t* cr, const std::string& text, double x, double y, Align align, Anchor anchor,
                  const Rgb& colour);
/// text with every byte that does not start a valid UTF-8 character, and every control
/// character, replaced by U+FFFD: cairo refuses a whole drawing over one bad string.
std::string ValidUtf8(const std::string& text);
/// text, or its longest prefix (whole UTF-8 characters) followed by "..." that fits maxWidth.
std::string Fit(cairo_t* cr, const std::string& text, double maxWidth);

/// Frees the font caches that cairo and fontconfig keep for the life of the process, so that a
/// leak checker sees only what the drawing itself leaves behind. Only when no cairo object is
/// left and none will be made afterwards: the last thing a program that drew does.
void ReleaseFontCaches();

} // namespace plot::text
