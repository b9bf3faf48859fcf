/*
 * Encodes a cairo image surface as PNG through libpng, row by row. WritePng checks the surface,
 * sets up libpng and owns the row buffer; Encode has ConvertRow fill that buffer for each row and
 * hands it to libpng, whose output OnWrite passes on to the caller's write function. An error at
 * any point in Encode jumps back to its start and returns false, so WritePng frees libpng's
 * structures on both outcomes. EncodePng is the same path with a string as the target.
 */
#include "plot/PngWriter.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace plot {

namespace {

constexpr int kCompressionLevel = 2;

// What OnWrite needs, reached through libpng's io pointer. failed tells WritePng that the caller's
// write function refused data; other libpng errors leave it false.
struct Output {
  cairo_write_func_t write;
  void* closure;
  bool failed = false;
};

// libpng reports errors by longjmp to the setjmp in Encode; nothing between has a destructor.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Installed so that libpng does not print its warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Output*>(png_get_io_ptr(png));
  if (out->write(out->closure, data, static_cast<unsigned int>(length)) != CAIRO_STATUS_SUCCESS) {
    out->failed = true;
    png_error(png, "write failed");
  }
}

// Needed although empty: given a null flush function, libpng installs its default, which takes the
// io pointer for a FILE*.
void OnFlush(png_structp) {}

/// One row of premultiplied ARGB (or xRGB) as RGB over white, or as straight RGBA.
void ConvertRow(const std::uint32_t* pixels, int width, bool alpha, bool keepAlpha, unsigned char* out) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = pixels[x];
    // The top byte of an xRGB pixel is undefined, so it counts as opaque.
    const unsigned a = alpha ? p >> 24 : 255u;
    unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (keepAlpha) {
      if (a != 0 && a != 255) {
        // Undoes the premultiplication, rounding to nearest: red 64 at alpha 128 gives (16320 +
        // 64) / 128 = 128. Alpha 0 is left out because it would divide by zero.
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      out[0] = static_cast<unsigned char>(r);
      out[1] = static_cast<unsigned char>(g);
      out[2] = static_cast<unsigned char>(b);
      out[3] = static_cast<unsigned char>(a);
      out += 4;
    } else {
      // Premultiplied over white: c + (255 - a).
      out[0] = static_cast<unsigned char>(r + 255 - a);
      // A premultiplied channel is at most a, so the sum stays within 255: green 64 at alpha 128
      // gives 191.
      out[1] = static_cast<unsigned char>(g + 255 - a);
      out[2] = static_cast<unsigned char>(b + 255 - a);
      out += 3;
    }
  }
}

/// The libpng calls, apart from anything with a destructor so that its longjmp is safe.
bool Encode(png_structp png, png_infop info, const unsigned char* data, int width, int height, int stride,
            bool alpha, bool keepAlpha, unsigned char* row) {
  // Returns 0 on the first pass; OnError's jump lands here again with 1.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               keepAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // The stride is in bytes and may exceed the row's pixels; widening y first keeps the offset
    // from overflowing int.
    ConvertRow(reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride), width, alpha,
               keepAlpha, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

} // namespace

cairo_status_t WritePng(cairo_surface_t* image, cairo_write_func_t write, void* closure, bool keepAlpha) {
  if (cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) return CAIRO_STATUS_SURFACE_TYPE_MISMATCH;
  const cairo_format_t format = cairo_image_surface_get_format(image);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return CAIRO_STATUS_INVALID_FORMAT;
  // Finishes pending drawing before the pixels are read directly.
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  if (width <= 0 || height <= 0) return CAIRO_STATUS_INVALID_SIZE;

  Output out{write, closure};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return CAIRO_STATUS_NO_MEMORY;
  }
  png_set_write_fn(png, &out, OnWrite, OnFlush);
  const bool alpha = format == CAIRO_FORMAT_ARGB32;
  keepAlpha = keepAlpha && alpha;
  // Allocated outside Encode, so its jump never skips this destructor.
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * (keepAlpha ? 4 : 3));
  const bool done = Encode(png, info, cairo_image_surface_get_data(image), width, height,
                           cairo_image_surface_get_stride(image), alpha, keepAlpha, row.data());
  png_destroy_write_struct(&png, &info);
  if (done) return CAIRO_STATUS_SUCCESS;
  return out.failed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_NO_MEMORY;
}

std::string EncodePng(cairo_surface_t* image, bool keepAlpha) {
  std::string bytes;
  // Drops a partly written PNG, so that empty means failure.
  if (WritePng(image, AppendTo, &bytes, keepAlpha) != CAIRO_STATUS_SUCCESS) bytes.clear();
  return bytes;
}

} // namespace plot
