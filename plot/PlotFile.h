#pragma once
// A prepared sheet written out as SVG, PDF or PNG, all drawn by Sheet::Draw.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "plot/Sheet.h"

namespace plot {

enum class PlotFormat { Svg, Pdf, Png };

/// The format path's extension names (.svg, .pdf, .png, in any case); nullopt for any other.
std::optional<PlotFormat> PlotFormatFromPath(const std::filesystem::path& path);
/// The page a format gets unless asked for another: A4 landscape in points (842 x 595) for SVG
/// and PDF, 1600 x 1200 pixels for PNG.
struct PageSize {
  int width = 0;
  int height = 0;
};
PageSize DefaultPageSize(PlotFormat format);

/// The extension list for messages: ".svg, .pdf or .png".
const char* PlotExtensions();

/// The sheet drawn as format, the whole file in memory: SVG in px, PDF in pt, PNG one pixel a
/// page unit. An Error carries cairo's reason.
base::Result<std::vector<std::uint8_t>> RenderPlot(PlotFormat format, const Sheet& sheet);

/// Draws sheet as format and writes it to path through base::WriteFileAtomically, so that a
/// failure leaves path as it was. The file is drawn in memory first: a sheet's file is a few
/// megabytes at most (its relief is one image, its path at most one point a frame). Errors name
/// path and the system's or cairo's reason.
base::Status WritePlotFile(const std::filesystem::path& path, PlotFormat format, const Sheet& sheet);

} // namespace plot
