#pragma once
// The command line: the global options, help and the choice of command (CLI11); each command
// parses its own options (ExportArguments, ImportArguments, CamerasArguments, PlotArguments).
// Parsing prints nothing and ends nothing, so that it can be tested and fuzzed on its own.
#include <string>
#include <variant>
#include <vector>

#include "cli/CommandTable.h"
#include "cli/Options.h"
#include "cli/PlotOptions.h"

namespace cli {

struct VersionRequest {};

/// What to run.
struct ParsedCommand {
  GlobalOptions global;
  std::variant<std::monostate, ExportOptions, ImportOptions, CamerasOptions, PlotOptions, VersionRequest> command;
};

/// The parse: a command to run (exitCode -1), or a finished answer: the help text for standard
/// output (exitCode 0), or a usage error for standard error that ends with a pointer to the
/// command's help (exitCode 2).
struct ParseOutcome {
  ParsedCommand parsed;
  int exitCode = -1;
  std::string out;
  std::string err;
};

/// Parses the arguments after the program name. Global options (--quiet, --module) stand before
/// or after the command; `tolvarin help [COMMAND]` is `--help`.
ParseOutcome ParseArguments(const std::vector<std::string>& args);

/// Every command and option as the parser declares them, for the manual page and the completion.
CommandTable DescribeCommandLine();

} // namespace cli
