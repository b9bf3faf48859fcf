// tolvarin: the host application on the command line. It loads scene files into the host
// runtime, loads the module Tolvarin.dle as the host does and answers its dialogs from the flags.
#include <variant>

#include "cli/Arguments.h"
#include "cli/Commands.h"

int main(int argc, char** argv) {
  int exitCode = -1;
  cli::ParsedCommand parsed = cli::ParseArguments(argc, argv, exitCode);
  if (exitCode >= 0) return exitCode;
  if (auto* ex = std::get_if<cli::ExportOptions>(&parsed.command)) return cli::RunExport(*ex, parsed.global);
  if (auto* im = std::get_if<cli::ImportOptions>(&parsed.command)) return cli::RunImport(*im, parsed.global);
  if (auto* ca = std::get_if<cli::CamerasOptions>(&parsed.command)) return cli::RunCameras(*ca, parsed.global);
  if (auto* pl = std::get_if<cli::PlotOptions>(&parsed.command)) return cli::RunPlot(*pl, parsed.global);
  return cli::RunVersion(parsed.global);
}
