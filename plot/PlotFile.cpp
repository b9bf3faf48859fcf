/*
 * Turns a prepared sheet into the bytes of an SVG, PDF or PNG file and can put them on disk.
 * RenderPlot draws the sheet on a cairo surface of the chosen kind, with Append collecting the
 * encoded output in a vector. WritePlotFile passes that vector on only once drawing has succeeded,
 * so a drawing error returns before the path is touched.
 */
#include "plot/PlotFile.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cctype>
#include <new>
#include <span>

#include "base/AtomicWrite.h"
#include "plot/PngWriter.h"

namespace plot {

namespace {

/// cairo's write function: appends to the vector; a failed allocation ends the surface's output.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
  // An exception must not unwind through cairo's C frames, so it is turned into a status here.
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::optional<PlotFormat> PlotFormatFromPath(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // tolower is undefined for negative values other than EOF, and char may be signed, hence the
  // cast; "a.SVG" yields ".svg".
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".svg") return PlotFormat::Svg;
  if (extension == ".pdf") return PlotFormat::Pdf;
  if (extension == ".png") return PlotFormat::Png;
  return std::nullopt;
}

PageSize DefaultPageSize(PlotFormat format) {
  return format == PlotFormat::Png ? PageSize{1600, 1200} : PageSize{842, 595};
}

const char* PlotExtensions() { return ".svg, .pdf or .png"; }

base::Result<std::vector<std::uint8_t>> RenderPlot(PlotFormat format, const Sheet& sheet) {
  std::vector<std::uint8_t> bytes;
  cairo_surface_t* surface = nullptr;
  switch (format) {
  case PlotFormat::Svg:
    surface = cairo_svg_surface_create_for_stream(Append, &bytes, sheet.Width(), sheet.Height());
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    break;
  case PlotFormat::Pdf:
    surface = cairo_pdf_surface_create_for_stream(Append, &bytes, sheet.Width(), sheet.Height());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, sheet.Options().caption.c_str());
    break;
  case PlotFormat::Png:
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheet.Width(), sheet.Height());
    break;
  }
  cairo_t* cr = cairo_create(surface);
  sheet.Draw(cr);
  // Read before cairo_destroy, which may free the context and its status with it.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // An image surface has no stream, so its pixels are encoded here, after drawing.
  if (status == CAIRO_STATUS_SUCCESS && format == PlotFormat::Png) status = WritePng(surface, Append, &bytes);
  // Finishing makes the SVG and PDF surfaces send their remaining output through Append, so it
  // precedes both the status check and the return of bytes.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return base::Error{std::string("cannot draw the plot: ") + cairo_status_to_string(status)};
  return bytes;
}

base::Status WritePlotFile(const std::filesystem::path& path, PlotFormat format, const Sheet& sheet) {
  auto bytes = RenderPlot(format, sheet);
  if (!bytes) return bytes.error().In("'" + path.string() + "'");
  const std::span<const std::uint8_t> pieces[] = {*bytes};
  base::Status written = base::WriteFileAtomically(path, pieces);
  // Some of its messages name only the folder; the user asked for the file.
  if (!written && written.error().What().find(path.string()) == std::string::npos) {
    return written.error().In("'" + path.string() + "'");
  }
  return written;
}

} // namespace plot
