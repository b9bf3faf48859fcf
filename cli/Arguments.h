#pragma once
// The command line: subcommands, options and their checks (CLI11).
#include <string>
#include <variant>

#include "cli/Options.h"
#include "cli/PlotOptions.h"

namespace cli {

struct VersionRequest {};

/// What to run; `text` of a finished parse (help) is already printed.
struct ParsedCommand {
  GlobalOptions global;
  std::variant<std::monostate, ExportOptions, ImportOptions, CamerasOptions, PlotOptions, VersionRequest> command;
};

/// Parses argv. On --help the help text is printed and exitCode set to 0; on a usage error the
/// error and a hint are printed and exitCode set to 2; otherwise exitCode stays -1.
ParsedCommand ParseArguments(int argc, char** argv, int& exitCode);

/// "START:END" as two integers, START not after END.
bool ParseFrameRange(const std::string& text, FrameRange& out, std::string& why);
/// "W:H" as width / height, both positive.
bool ParseAspect(const std::string& text, double& out, std::string& why);

} // namespace cli
