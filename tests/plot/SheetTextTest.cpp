/*
 * Checks the two text steps a caption needs: replacing bytes that are not valid UTF-8, and
 * shortening to a width without splitting a character.
 */
#include <gtest/gtest.h>

#include "plot/SheetText.h"

namespace {

TEST(SheetText, InvalidUtf8AndControlCharactersBecomeReplacementCharacters) {
  // The UTF-8 form of U+FFFD. The cases expect one for each rejected byte, so a three-byte
  // surrogate becomes three of them.
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"flight.glb Camera", "flight.glb Camera"},
      {"Kamera \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA5", "Kamera \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA5"},
      {"cut \xC3", "cut " + r},                      // truncated sequence
      {"\xC0\x80", r + r},                           // overlong NUL
      {"\xED\xA0\x80", r + r + r},                   // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},           // past U+10FFFF
      {std::string("a\0b\n", 4), "a" + r + "b" + r}, // NUL and newline
  };
  for (const auto& c : cases) EXPECT_EQ(plot::text::ValidUtf8(c.in), c.out);
}

TEST(SheetText, FitShortensWholeCharacters) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  plot::text::SetFont(cr, 12.0);
  // Each accented letter takes two bytes, so a cut at an arbitrary byte could leave half a
  // character.
  const std::string caption = "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9";
  EXPECT_EQ(plot::text::Fit(cr, caption, 1000.0), caption);
  for (double width : {10.0, 25.0, 40.0, 60.0}) {
    const std::string fitted = plot::text::Fit(cr, caption, width);
    // ValidUtf8 leaves valid text unchanged, so a difference reveals a split character.
    EXPECT_EQ(plot::text::ValidUtf8(fitted), fitted) << "cut inside a character at width " << width;
    // The dots are kept even where they alone are wider than the limit, so the bound is the larger
    // of the two widths.
    EXPECT_LE(plot::text::Width(cr, fitted), std::max(width, plot::text::Width(cr, "...")));
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
  }
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

} // namespace
