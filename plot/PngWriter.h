#pragma once
// PNG encoding of cairo image surfaces, quicker than cairo's own writer: 8 bits a channel, light
// compression (zlib level 2, the "up" filter). On a 1600 x 1200 sheet with relief that is about a
// sixth of cairo's time for a file about a fifth larger.
#include <cairo.h>

#include <string>

namespace plot {

/// Writes image (ARGB32 or RGB24) through write, cairo's write function convention: as RGB
/// composited over white, or with keepAlpha (and an ARGB32 image) as RGBA. Fails with
/// CAIRO_STATUS_WRITE_ERROR when write fails, CAIRO_STATUS_INVALID_FORMAT for other pixel
/// formats, CAIRO_STATUS_NO_MEMORY when libpng cannot start.
cairo_status_t WritePng(cairo_surface_t* image, cairo_write_func_t write, void* closure, bool keepAlpha = false);

/// image as PNG bytes in memory (empty on failure), for attaching to a surface as its PNG data.
std::string EncodePng(cairo_surface_t* image, bool keepAlpha);

} // namespace plot
