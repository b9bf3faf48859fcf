#include "cli/Arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "cli/CommandTable.h"
#include "cli/PlotArguments.h"
#include "cli/Text.h"
#include "formats/SceneFormats.h"
#include "scene/FrameRate.h"

namespace cli {
namespace {

// Every command and option appears in an example; the tests run each example line on the
// bundled examples, so keep them working from the repository's top folder and free of shell
// syntax but for a pipe between two tolvarin commands, which the test runs through a shell (the
// README shows redirections too, and its test runs every line through a shell).
constexpr const char* kExportExamples = R"(
Examples:
  tolvarin export examples/terrain.gltf flight.scr --camera FlightCam
  tolvarin export examples/terrain.gltf still.scr --camera Tower/TowerCam --frames 0:48 --classic
  tolvarin export examples/terrain.gltf plain.scr --camera=#2 --frames 0:300 --classic --no-focal-length
  tolvarin export examples/terrain.gltf flight.scr --animation Flight --fps 48
  tolvarin export examples/terrain.gltf ntsc.scr --fps 29.97
  tolvarin export examples/terrain.gltf tower.scr --camera TowerCam --frames 0:0 --aspect 16:9 --classic
  tolvarin export examples/terrain.gltf -
  tolvarin import examples/flight.scr -o - --format chan | tolvarin export - flight.scr --format chan --aspect 16:9
  tolvarin export examples/terrain.gltf tower.scr --camera TowerCam --frames 0:48 --dialog

A camera without keys of its own needs --frames; --frames may reach past the scene's animation
range, which is widened to cover it.
)";

constexpr const char* kImportExamples = R"(
Examples:
  tolvarin import examples/flight.scr -o flight.glb --name Flight
  tolvarin import examples/flight.scr -o scene.gltf --scene examples/terrain.gltf --aspect 16:9
  tolvarin import examples/flight.scr --output flight25.gltf --fps 25
  tolvarin import examples/flight.scr -o ntsc.glb --fps 30000/1001
  tolvarin import examples/flight.scr -o from1.glb --start-frame 1
  tolvarin import examples/flight.scr -o - --format glb
  tolvarin import examples/flight.scr -o flight.glb --name Flight --dialog
)";

constexpr const char* kCamerasExamples = R"(
Examples:
  tolvarin cameras examples/terrain.gltf
  tolvarin cameras examples/terrain.gltf --json
  tolvarin cameras examples/terrain.gltf --animation Flight --fps 24 --aspect 16:9
  tolvarin import examples/flight.scr -o - --format chan | tolvarin cameras - --format chan
)";

constexpr const char* kHelpExamples = R"(
Examples:
  tolvarin help
  tolvarin help export
)";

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

const char* const kCommands[] = {"export", "import", "cameras", "plot", "help"};

bool ParseInt(const std::string& s, int& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool ParsePositive(const std::string& s, double& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(out) && out > 0.0;
}

} // namespace

// Shared with the commands' own argument files (Arguments.h).
void AddSceneOptions(CLI::App& app, SceneOptions& options, std::string& fps, std::string& aspect, const char* what,
                     bool animation) {
  app.add_option("--fps", fps,
                 "Frames per second of the scene: a whole rate such as 24, or 29.97, 23.976, 59.94 "
                 "(also as 30000/1001) (default: chosen from its key times, else 30)")
      ->type_name("RATE");
  app.add_option("--aspect", aspect, what)->type_name("W:H");
  if (animation) {
    app.add_option("--animation", options.animations,
                   "Play only this animation of the scene, by name or by number from 0; give it again to add "
                   "animations that move other nodes (default: all of them, or for a file with one take per "
                   "object and action, each object's own)")
        ->type_name("NAME")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
}

void FinishSceneOptions(SceneOptions& options, const std::string& fps, const std::string& aspect) {
  if (!fps.empty()) {
    const auto rate = scene::ParseFrameRate(fps);
    if (!rate) {
      throw CLI::ValidationError("--fps", "'" + Printable(fps) + "' is not a frame rate tolvarin keeps; it takes " +
                                              scene::AcceptedRates());
    }
    options.framesPerSecond = *rate;
  }
  if (!aspect.empty()) {
    std::string why;
    if (!ParseAspect(aspect, options.aspect, why)) throw CLI::ValidationError("--aspect", why);
    options.aspectGiven = true;
  }
}

namespace {

/// The extension a --format value names (".glb" for "glb" or ".GLB"), checked against the table of
/// formats written (or read).
std::string FormatExtension(const std::string& format, bool writing = true) {
  std::string ext = format.empty() || format[0] != '.' ? "." + format : format;
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::filesystem::path named("out" + ext);
  const bool known = writing ? formats::FormatForWriting(named).ok()
                             : formats::FormatForReading(formats::Source{named, std::vector<std::uint8_t>{}}).ok();
  if (!known) {
    throw CLI::ValidationError("--format", "'" + Printable(format) + "' is not a scene format tolvarin " +
                                               (writing ? "writes: " : "reads: ") + formats::ExtensionList(writing));
  }
  return ext;
}

/// Checks --format of a command that reads `scene` and stores its extension.
void FinishInputFormat(SceneOptions& options, const std::string& format, const std::filesystem::path& scene) {
  options.takesInputFormat = true;
  if (format.empty()) return;
  if (!IsStandardStream(scene)) {
    throw CLI::ValidationError("--format", "names the format of a scene read from standard input (-); the bytes or "
                                           "the extension of '" + Printable(scene.string()) + "' choose its format");
  }
  options.inputFormat = FormatExtension(format, false);
}

/// The command the parse was in when it stopped, for the pointer to its help.
std::string CommandOf(const CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands()) return sub->get_name();
  return {};
}

} // namespace

void AddInputFormatOption(CLI::App& app, std::string& format) {
  app.add_option("--format", format,
                 "The format of a scene read from standard input whose bytes do not show it (" +
                     formats::ExtensionList(false) + ")")
      ->type_name("EXT");
}

void CheckInputFormat(SceneOptions& options, const std::string& format, const std::filesystem::path& scene) {
  FinishInputFormat(options, format, scene);
}

bool ParseFrameRange(const std::string& text, FrameRange& out, std::string& why) {
  const auto colon = text.find(':', text.empty() ? 0 : 1); // a leading '-' belongs to START
  if (colon == std::string::npos || !ParseInt(text.substr(0, colon), out.start) ||
      !ParseInt(text.substr(colon + 1), out.end)) {
    why = "'" + Printable(text) + "' is not START:END (two whole frame numbers, such as 0:300)";
    return false;
  }
  if (out.start > out.end) {
    why = "'" + Printable(text) + "': the start frame lies after the end frame";
    return false;
  }
  return true;
}

bool ParseAspect(const std::string& text, double& out, std::string& why) {
  const auto colon = text.find(':');
  double w = 0.0, h = 0.0;
  if (colon == std::string::npos || !ParsePositive(text.substr(0, colon), w) || !ParsePositive(text.substr(colon + 1), h) ||
      !std::isfinite(w / h) || !(w / h > 0.0)) {
    why = "'" + Printable(text) + "' is not W:H (two positive numbers, such as 16:9)";
    return false;
  }
  out = w / h;
  return true;
}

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

  ExportOptions ex;
  std::string exFps, exAspect, exFrames, exCamera, exFormat;
  CLI::App* exportCmd = app.add_subcommand("export", "Write the flight of a camera of SCENE as a VistaPro script");
  exportCmd->add_option("SCENE", ex.scene, "The scene (" + formats::ExtensionList(false) + "; - for standard input)")
      ->required()->type_name("");
  exportCmd->add_option("OUT", ex.script, "The script to write (.scr; - for standard output)")->required()->type_name("");
  exportCmd->add_option("--camera", exCamera,
                        "The camera: its name, its path as 'tolvarin cameras' lists it (Tower/TowerCam), or #N for "
                        "the N-th camera of that list (default: the first camera)")
      ->type_name("CAMERA");
  exportCmd->add_option("--frames", exFrames,
                        "Write these frames instead of the span of the camera's own keys (any range: the "
                        "scene's animation range is widened to cover it)")
      ->type_name("START:END");
  exportCmd->add_flag("--classic", ex.classic,
                      "Write the classic dialect (CameraXYZ, TargetXYZ, Bank, FocalLength blocks) instead of "
                      "the 4.0 dialect (six numbers a frame)");
  exportCmd->add_flag("--no-focal-length", ex.noFocalLength, "Leave out the FocalLength lines of the classic dialect");
  AddSceneOptions(*exportCmd, ex.sceneOptions, exFps, exAspect,
                  "Width:height of cameras whose scene gives none; their horizontal field of view, and so the "
                  "classic dialect's FocalLength, follows from it (default 4:3)",
                  true);
  AddInputFormatOption(*exportCmd, exFormat);
  exportCmd->add_flag("--dialog", ex.dialog, "Operate the export options on the terminal, starting from what the other flags set");
  exportCmd->footer(kExportExamples);

  ImportOptions im;
  std::string imFps, imAspect, imBase, imOut, imFormat, imName, imStart;
  CLI::App* importCmd = app.add_subcommand(
      "import", "Make a camera from a VistaPro 4.0 SCRIPT, add it to a scene and write the scene");
  importCmd->add_option("SCRIPT", im.script, "The VistaPro 4.0 script (.scr; - for standard input)")->required()->type_name("");
  importCmd->add_option("-o,--output", imOut,
                        "The scene to write (" + formats::ExtensionList(true) + "; - for standard output, with --format)")
      ->type_name("OUT")->required();
  importCmd->add_option("--format", imFormat,
                        "The format of a scene written to standard output (" + formats::ExtensionList(true) + ")")
      ->type_name("EXT");
  importCmd->add_option("--scene", imBase,
                        "The scene to add the camera to; it is never changed (default: an empty scene; - for "
                        "standard input)")
      ->type_name("BASE");
  importCmd->add_option("--name", imName,
                        "The camera's name, at most 15 bytes (default: TolvarinCam, or the next free name such as "
                        "TolvarinCam01)")
      ->type_name("NAME");
  importCmd->add_option("--start-frame", imStart,
                        "The frame of the script's first data line: its keys go to frames N, N+1, ... (default 0; "
                        "the export's message says which frame a script's first line holds)")
      ->type_name("N");
  AddSceneOptions(*importCmd, im.sceneOptions, imFps, imAspect, "Width:height of the new camera (default 4:3)", false);
  importCmd->add_flag("--dialog", im.dialog, "Type the camera's name on the terminal, starting from --name or the proposed one");
  importCmd->footer(kImportExamples);

  CamerasOptions ca;
  std::string caFps, caAspect, caFormat;
  CLI::App* camerasCmd = app.add_subcommand(
      "cameras", "List the cameras of SCENE: number, name, path, view, key range and frame rate");
  camerasCmd->add_option("SCENE", ca.scene, "The scene (" + formats::ExtensionList(false) + "; - for standard input)")
      ->required()->type_name("");
  camerasCmd->add_flag("--json", ca.json, "Print a JSON array with one object per camera instead of the table");
  AddSceneOptions(*camerasCmd, ca.sceneOptions, caFps, caAspect,
                  "Width:height of cameras whose scene gives none; their horizontal field of view follows from it "
                  "(default 4:3)",
                  true);
  AddInputFormatOption(*camerasCmd, caFormat);
  camerasCmd->footer(kCamerasExamples);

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
          throw CLI::ValidationError("help", "there is no command '" + Printable(helpTopic) +
                                                 "'; the commands are export, import, cameras, plot and help");
        }
        const CLI::App* topic = app.get_subcommand(helpTopic);
        outcome.out = topic->get_formatter()->make_help(topic, "tolvarin " + helpTopic, CLI::AppFormatMode::Normal);
      }
      outcome.exitCode = kSuccess;
    } else if (version) {
      parsed.command = VersionRequest{};
    } else if (exportCmd->parsed()) {
      FinishSceneOptions(ex.sceneOptions, exFps, exAspect);
      FinishInputFormat(ex.sceneOptions, exFormat, ex.scene);
      if (!exFrames.empty()) {
        FrameRange range;
        std::string why;
        if (!ParseFrameRange(exFrames, range, why)) throw CLI::ValidationError("--frames", why);
        ex.frames = range;
      }
      if (exportCmd->count("--camera") > 0) ex.camera = exCamera;
      parsed.command = std::move(ex);
    } else if (importCmd->parsed()) {
      FinishSceneOptions(im.sceneOptions, imFps, imAspect);
      im.output = imOut;
      if (!imBase.empty()) im.baseScene = imBase;
      if (importCmd->count("--start-frame") > 0 && (!ParseInt(imStart, im.startFrame) || im.startFrame < 0)) {
        throw CLI::ValidationError("--start-frame", "'" + Printable(imStart) +
                                                        "' is not a frame number from 0 up (a scene's times start at 0)");
      }
      if (IsStandardStream(im.script) && im.baseScene && IsStandardStream(*im.baseScene)) {
        throw CLI::ValidationError("--scene", "the script and the base scene cannot both come from standard input");
      }
      if (importCmd->count("--name") > 0) {
        if (!IsValidUtf8(imName)) throw CLI::ValidationError("--name", "'" + Printable(imName) + "' is not valid UTF-8 text");
        im.name = imName;
      }
      if (IsStandardStream(im.output)) {
        if (imFormat.empty()) {
          throw CLI::ValidationError("--output", "a scene written to standard output needs --format (" +
                                                     formats::ExtensionList(true) + ")");
        }
        im.format = FormatExtension(imFormat);
      } else {
        if (!imFormat.empty()) {
          throw CLI::ValidationError("--format", "names the format of a scene written to standard output (-o -); the "
                                                 "extension of '" + Printable(im.output.string()) + "' chooses its format");
        }
        if (auto format = formats::FormatForWriting(im.output); !format) {
          throw CLI::ValidationError("--output", format.error().What());
        }
      }
      parsed.command = std::move(im);
    } else if (camerasCmd->parsed()) {
      FinishSceneOptions(ca.sceneOptions, caFps, caAspect);
      FinishInputFormat(ca.sceneOptions, caFormat, ca.scene);
      parsed.command = std::move(ca);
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
    // CLI11's own errors, and whatever else a strange command line makes the parser throw.
    const std::string command = CommandOf(app);
    outcome.err = "tolvarin: usage: " + Printable(e.what()) + "\n" +
                  (command.empty() || command == "help"
                       ? std::string("Run 'tolvarin help' for the commands and options.\n")
                       : "Run 'tolvarin help " + command + "' for the options of " + command + " and examples.\n");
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
