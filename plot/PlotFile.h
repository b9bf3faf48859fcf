#pragma once
// A prepared sheet written out as SVG, PDF or PNG, all drawn by Sheet::Draw.
#include <optional>
#include <string>

#include "plot/Sheet.h"

namespace plot {

enum class PlotFormat { Svg, Pdf, Png };

/// The format path's extension names (.svg, .pdf, .png, in any case); nullopt for any other.
std::optional<PlotFormat> PlotFormatFromPath(const std::string& path);
/// The extension list for messages: ".svg, .pdf or .png".
const char* PlotExtensions();

/// Draws sheet as format into a new file beside path and renames it over path once complete
/// (through a link, to the file it names), keeping the permissions of a file it replaces; on
/// failure path is left as it was and the new file removed. A device, pipe or multiply-linked
/// file is written in place instead. SVG is in px, PDF in pt, PNG one pixel a page unit. Errors
/// name path and the system's or cairo's reason. Not safe against signals: a temporary file
/// stays behind if the process is killed while writing.
[[nodiscard]] std::optional<std::string> WritePlotFile(const std::string& path, PlotFormat format,
                                                       const Sheet& sheet);

} // namespace plot
