#include "plot/PlotFile.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "plot/PngWriter.h"

namespace plot {

namespace fs = std::filesystem;

namespace {

/// Where cairo's output goes: the new file's descriptor and the first write error.
struct Sink {
  int fd = -1;
  int error = 0;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<Sink*>(closure);
  while (length > 0) {
    const ssize_t n = ::write(sink->fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      sink->error = errno;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

/// Draws the sheet into sink; a cairo error as text, nullopt on success.
std::optional<std::string> Render(PlotFormat format, const Sheet& sheet, Sink& sink) {
  cairo_surface_t* surface = nullptr;
  switch (format) {
  case PlotFormat::Svg:
    surface = cairo_svg_surface_create_for_stream(WriteToSink, &sink, sheet.Width(), sheet.Height());
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    break;
  case PlotFormat::Pdf:
    surface = cairo_pdf_surface_create_for_stream(WriteToSink, &sink, sheet.Width(), sheet.Height());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, sheet.Options().caption.c_str());
    break;
  case PlotFormat::Png:
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheet.Width(), sheet.Height());
    break;
  }
  cairo_t* cr = cairo_create(surface);
  sheet.Draw(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS && format == PlotFormat::Png) {
    status = WritePng(surface, WriteToSink, &sink);
  }
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_SUCCESS) return std::nullopt;
  if (sink.error != 0) return std::strerror(sink.error);
  return cairo_status_to_string(status);
}

} // namespace

std::optional<PlotFormat> PlotFormatFromPath(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".svg") return PlotFormat::Svg;
  if (extension == ".pdf") return PlotFormat::Pdf;
  if (extension == ".png") return PlotFormat::Png;
  return std::nullopt;
}

const char* PlotExtensions() { return ".svg, .pdf or .png"; }

std::optional<std::string> WritePlotFile(const std::string& path, PlotFormat format, const Sheet& sheet) {
  fs::path out = path;
  std::error_code ec;
  if (fs::is_symlink(out, ec)) {
    const fs::path target = fs::canonical(out, ec);
    if (!ec) out = target;
  }
  struct stat previous {};
  const bool replacing = ::stat(out.c_str(), &previous) == 0;
  if (replacing && S_ISDIR(previous.st_mode)) return "cannot write '" + path + "': it is a folder";

  Sink sink;
  // A device, a pipe or a file with other names is written where it is: a rename would put a new
  // file in its place and cut the other names off.
  if (replacing && (!S_ISREG(previous.st_mode) || previous.st_nlink > 1)) {
    sink.fd = ::open(out.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (sink.fd < 0) return "cannot open '" + path + "': " + std::strerror(errno);
    std::optional<std::string> error = Render(format, sheet, sink);
    if (!error && S_ISREG(previous.st_mode) && ::fsync(sink.fd) != 0) error = std::strerror(errno);
    if (::close(sink.fd) != 0 && !error) error = std::strerror(errno);
    if (error) return "cannot write '" + path + "': " + *error;
    return std::nullopt;
  }

  const fs::path dir = out.parent_path().empty() ? fs::path(".") : out.parent_path();
  std::string temp = (dir / ("." + out.filename().string() + ".XXXXXX")).string();
  sink.fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (sink.fd < 0) return "cannot create a file in '" + dir.string() + "' for '" + path + "': " + std::strerror(errno);
  auto fail = [&](const std::string& reason) -> std::optional<std::string> {
    if (sink.fd >= 0) ::close(sink.fd);
    ::unlink(temp.c_str());
    return "cannot write '" + path + "': " + reason;
  };
  if (auto error = Render(format, sheet, sink)) return fail(*error);
  // mkstemp makes the file private; give it the old file's permissions, or those a new file gets.
  mode_t mode = previous.st_mode & 07777;
  if (!replacing) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(sink.fd, mode) != 0 || ::fsync(sink.fd) != 0) return fail(std::strerror(errno));
  const int closed = ::close(sink.fd);
  sink.fd = -1;
  if (closed != 0) return fail(std::strerror(errno));
  if (::rename(temp.c_str(), out.c_str()) != 0) return fail(std::strerror(errno));
  return std::nullopt;
}

} // namespace plot
