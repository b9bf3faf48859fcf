/*
 * Hands a parsed command to its runner by asking which options the variant holds; get_if gives
 * null for the others, and what is left runs the version command.
 */
#include <variant>

#include "cli/Commands.h"

namespace cli {

int RunCommand(const ParsedCommand& parsed) {
  if (auto* ex = std::get_if<ExportOptions>(&parsed.command)) return RunExport(*ex, parsed.global);
  if (auto* im = std::get_if<ImportOptions>(&parsed.command)) return RunImport(*im, parsed.global);
  if (auto* ca = std::get_if<CamerasOptions>(&parsed.command)) return RunCameras(*ca, parsed.global);
  if (auto* pl = std::get_if<PlotOptions>(&parsed.command)) return RunPlot(*pl, parsed.global);
  return RunVersion(parsed.global);
}

} // namespace cli
