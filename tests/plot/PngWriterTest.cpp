/*
 * Checks PNG encoding by decoding the result with cairo and comparing pixels with the source
 * image. Sample supplies the image, Decode feeds the encoded string back through a read callback,
 * and PixelOf fetches single pixels from either side. The tests cover flattening onto white,
 * keeping alpha, a failing output callback and a pixel format that is refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plot/PngWriter.h"

namespace {

/// A 5 x 3 ARGB32 image: opaque colours, a half-transparent red and a fully transparent pixel.
cairo_surface_t* Sample() {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 5, 3);
  // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or it
  // may work from stale contents.
  cairo_surface_flush(image);
  auto* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < 3; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    // Red grows with x and green with y, so a swapped axis or channel shows: x = 3, y = 2 gives
    // 0xFF78B433. The largest values, 160 and 180, still fit a byte.
    for (int x = 0; x < 5; ++x) row[x] = 0xFF000000u | (40u * x) << 16 | (90u * y) << 8 | 0x33u;
  }
  auto* first = reinterpret_cast<std::uint32_t*>(data);
  first[1] = 0x80800000u;  // red at half coverage, premultiplied
  first[2] = 0x00000000u;
  cairo_surface_mark_dirty(image);
  return image;
}

std::uint32_t PixelOf(cairo_surface_t* image, int x, int y) {
  cairo_surface_flush(image);
  const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image) +
                                                          y * cairo_image_surface_get_stride(image));
  return row[x];
}

struct Reader {
  const std::string* bytes;
  std::size_t at = 0;
};

// A request past the end is an error, not a short read, so truncated or empty data leaves Decode
// with a surface in an error state.
cairo_status_t ReadFrom(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  r->bytes->copy(reinterpret_cast<char*>(data), length, r->at);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* Decode(const std::string& png) {
  // The reader can live on the stack because cairo finishes decoding before the call returns.
  Reader reader{&png};
  return cairo_image_surface_create_from_png_stream(ReadFrom, &reader);
}

TEST(PngWriter, OpaquePixelsSurviveAndTransparentOnesAreSetOnWhite) {
  cairo_surface_t* image = Sample();
  cairo_surface_t* back = Decode(plot::EncodePng(image, false));
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(back), 5);
  ASSERT_EQ(cairo_image_surface_get_height(back), 3);
  for (int y = 0; y < 3; ++y) {
    // Row 0 starts at x = 3, past the two pixels with transparency, which are checked below.
    for (int x = (y == 0 ? 3 : 0); x < 5; ++x) EXPECT_EQ(PixelOf(back, x, y), PixelOf(image, x, y)) << x << ", " << y;
  }
  // The premultiplied red 0x80 gains the white that shows through, 255 - 128 = 0x7F, in each
  // channel: red reaches 0xFF, green and blue 0x7F.
  EXPECT_EQ(PixelOf(back, 1, 0), 0xFFFF7F7Fu);  // half red over white
  EXPECT_EQ(PixelOf(back, 2, 0), 0xFFFFFFFFu);
  cairo_surface_destroy(back);
  cairo_surface_destroy(image);
}

TEST(PngWriter, KeepingAlphaRoundTripsCoverage) {
  cairo_surface_t* image = Sample();
  cairo_surface_t* back = Decode(plot::EncodePng(image, true));
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(PixelOf(back, 1, 0), 0x80800000u);
  // Just the alpha is compared, since a fully transparent pixel has no meaningful colour.
  EXPECT_EQ(PixelOf(back, 2, 0) >> 24, 0u);
  EXPECT_EQ(PixelOf(back, 4, 2), PixelOf(image, 4, 2));
  cairo_surface_destroy(back);
  cairo_surface_destroy(image);
}

TEST(PngWriter, AFailingWriteIsAWriteErrorAndOtherFormatsAreRefused) {
  cairo_surface_t* image = Sample();
  int calls = 0;
  const cairo_status_t failed = plot::WritePng(
      image,
      [](void* closure, const unsigned char*, unsigned int) {
        ++*static_cast<int*>(closure);
        return CAIRO_STATUS_WRITE_ERROR;
      },
      &calls);
  EXPECT_EQ(failed, CAIRO_STATUS_WRITE_ERROR);
  // One call shows that the writer stops at the first failure and passes the callback's status on.
  EXPECT_EQ(calls, 1);
  cairo_surface_destroy(image);

  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
  // An empty string is how EncodePng reports a surface it does not accept.
  EXPECT_EQ(plot::EncodePng(mask, false), "");
  cairo_surface_destroy(mask);
}

} // namespace
