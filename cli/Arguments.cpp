#include "cli/Arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <optional>

#include "cli/CamerasArguments.h"
#include "cli/CommandTable.h"
#include "cli/Console.h"
#include "cli/ExportArguments.h"
#include "cli/ImportArguments.h"
#include "cli/PlotArguments.h"
#include "cli/Text.h"
#include "cli/UnknownWords.h"

namespace cli {
namespace {

// Every command and option appears in an example; the tests run each example line on the
// bundled examples, so keep them working from the repository's top folder and free of shell
// syntax but for a pipe between two tolvarin commands, which the test runs through a shell (the
// README shows redirections too, and its test runs every line through a shell).
constexpr const char* kHelpExamples = R"(
Examples:
  tolvarin help
  tolvarin help export
)";

// Footer of the general help, while the blocks above belong to the help of one command each. It
// also states the exit statuses, so a change to those constants has to be repeated here.
constexpr const char* kExamples = R"(
Examples:
  tolvarin cameras examples/terrain.gltf
  tolvarin export examples/terrain.gltf flight.scr --camera FlightCam
  tolvarin export examples/terrain.gltf still.scr --camera TowerCam --frames 0:48 --classic
  tolvarin import examples/flight.scr -o flight.glb --name Flight
  tolvarin import examples/flight.scr -o scene.gltf --scene examples/terrain.gltf --aspect 16:9
  tolvarin --quiet export examples/terrain.gltf flight.scr
  tolvarin export examples/terrain.gltf flight.scr -q
  tolvarin --version
  tolvarin --module build/release/bin/Tolvarin.dle --version
  tolvarin cameras examples/terrain.gltf --module build/release/bin/Tolvarin.dle
  tolvarin help import
  tolvarin export --help

A file argument of - is standard input (a script, or a scene) or standard output (a script, or a
scene with --format).

Exit status: 0 when the module's operation succeeded, 1 when it failed (its message says
why, with a line from the tool where the message does not), 2 for a command line that is
not understood, 130 or 143 when interrupted (Ctrl-C, SIGTERM).
)";

// The topics that `tolvarin help COMMAND` accepts. Each name must also be registered with
// add_subcommand or AddPlotCommand: the list is checked first, and the name is then looked up in
// the app. A command registered but not listed here would be refused as a topic.
const char* const kCommands[] = {"export", "import", "cameras", "plot", "help"};

/// The command the parse was in when it stopped, for the pointer to its help.
std::string CommandOf(const CLI::App& app) {
  // get_subcommands gives the commands met so far, and at most one is admitted, so the first is
  // the one. If the parse stopped before a command, the loop body does not run and the empty name
  // selects the general hint.
  for (const CLI::App* sub : app.get_subcommands()) return sub->get_name();
  return {};
}

} // namespace

namespace {

/// Builds the command line's parser, then parses args, or with `table`, describes the parser
/// there instead: the one declaration of every command and option serves both.
ParseOutcome BuildAndParse(const std::vector<std::string>& args, CommandTable* table) {
  ParseOutcome outcome;
  ParsedCommand& parsed = outcome.parsed;
  CLI::App app{"tolvarin: VistaPro camera scripts from the cameras of 3D scenes, and cameras from scripts, "
               "through the Tolvarin.dle module"};
  app.name("tolvarin");
  app.footer(kExamples);
  app.require_subcommand(0, 1);
  // The global options are the main command's; a command hands those it does not know back to
  // it, so that they may follow the command too.
  app.fallthrough();
  bool version = false;
  app.add_flag("--version", version, "Print the version of tolvarin and its module, and exit");
  app.add_flag("-q,--quiet", parsed.global.quiet, "Leave out the lines that say what was written; errors and warnings stay");
  std::string module;
  app.add_option("--module", module, "The module to load (default: Tolvarin.dle beside tolvarin, or in ../lib/tolvarin)")
      ->type_name("FILE");

  ExportArguments ex;
  AddExportCommand(app, ex);
  ImportArguments im;
  AddImportCommand(app, im);
  CamerasArguments ca;
  AddCamerasCommand(app, ca);
  PlotArguments pl;
  AddPlotCommand(app, pl);

  std::string helpTopic;
  CLI::App* helpCmd = app.add_subcommand("help", "Print the help of tolvarin, or of COMMAND");
  helpCmd->add_option("COMMAND", helpTopic, "export, import, cameras, plot or help")->type_name("");
  helpCmd->footer(kHelpExamples);

  if (table) {
    *table = TableOf(app);
    return outcome;
  }
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
    if (!module.empty()) parsed.global.module = module;
    if (helpCmd->parsed()) {
      if (helpTopic.empty()) {
        outcome.out = app.get_formatter()->make_help(&app, "tolvarin", CLI::AppFormatMode::Normal);
      } else {
        if (std::find(std::begin(kCommands), std::end(kCommands), helpTopic) == std::end(kCommands)) {
          const std::string nearest = NearestWord(helpTopic, {std::begin(kCommands), std::end(kCommands)});
          throw CLI::ValidationError("help", "there is no command '" + Printable(helpTopic) + "'" +
                                                 (nearest.empty() ? "; the commands are export, import, cameras, plot and help"
                                                                  : "; did you mean '" + nearest + "'?"));
        }
        const CLI::App* topic = app.get_subcommand(helpTopic);
        outcome.out = topic->get_formatter()->make_help(topic, "tolvarin " + helpTopic, CLI::AppFormatMode::Normal);
      }
      outcome.exitCode = kSuccess;
    } else if (version) {
      parsed.command = VersionRequest{};
    } else if (ex.command->parsed()) {
      parsed.command = FinishExportArguments(ex);
    } else if (im.command->parsed()) {
      parsed.command = FinishImportArguments(im);
    } else if (ca.command->parsed()) {
      parsed.command = FinishCamerasArguments(ca);
    } else if (pl.command->parsed()) {
      parsed.command = FinishPlotArguments(pl);
    } else {
      throw CLI::RequiredError("a command: export, import, cameras, plot or help (or --help, --version)");
    }
  } catch (const CLI::CallForHelp&) {
    outcome.out = app.help();
    outcome.exitCode = kSuccess;
  } catch (const CLI::CallForAllHelp&) {
    outcome.out = app.help("", CLI::AppFormatMode::All);
    outcome.exitCode = kSuccess;
  } catch (const std::exception& e) {
    // CLI11's own errors, and whatever else a strange command line makes the parser throw. A
    // mistyped word is named before what CLI11 makes of it (extras, in reverse order).
    const std::string command = CommandOf(app);
    const std::optional<std::string> unknown = FindUnknownWord(app, args);
    outcome.err = "tolvarin: usage: " + (unknown ? *unknown : Printable(e.what())) + "\n" + HelpPointer(command);
    outcome.exitCode = kUsage;
    outcome.parsed = ParsedCommand{};
  }
  return outcome;
}

} // namespace

ParseOutcome ParseArguments(const std::vector<std::string>& args) { return BuildAndParse(args, nullptr); }

CommandTable DescribeCommandLine() {
  CommandTable table;
  (void)BuildAndParse({}, &table);
  return table;
}

} // namespace cli
