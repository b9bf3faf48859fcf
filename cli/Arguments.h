#pragma once
// The command line: commands, options and their checks (CLI11). Parsing prints nothing and ends
// nothing, so that it can be tested and fuzzed on its own.
#include <string>
#include <variant>
#include <vector>

#include "cli/CommandTable.h"
#include "cli/Options.h"
#include "cli/PlotOptions.h"

namespace CLI {
class App;
}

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

/// Adds --format, the format of a scene read from standard input, to a command that reads one.
void AddInputFormatOption(CLI::App& app, std::string& format);
/// Checks a --format given for `scene` (it must be "-") and stores its extension in options;
/// throws CLI::ValidationError naming the fault.
void CheckInputFormat(SceneOptions& options, const std::string& format, const std::filesystem::path& scene);

/// Adds --fps, --aspect (described by what, for what it does in this command) and, when animation
/// is set, --animation to app: the options every command that reads a scene file has. fps and
/// aspect receive the text, checked by FinishSceneOptions.
void AddSceneOptions(CLI::App& app, SceneOptions& options, std::string& fps, std::string& aspect, const char* what,
                     bool animation);
/// Checks --fps and --aspect and stores them in options. Throws CLI::ValidationError naming the
/// option and the fault.
void FinishSceneOptions(SceneOptions& options, const std::string& fps, const std::string& aspect);

/// "START:END" as two integers, START not after END.
bool ParseFrameRange(const std::string& text, FrameRange& out, std::string& why);
/// "W:H" as width / height, both positive and finite.
bool ParseAspect(const std::string& text, double& out, std::string& why);

} // namespace cli
