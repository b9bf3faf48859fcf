/*
 * Declares the import subcommand to CLI11 and turns what was parsed into checked ImportOptions.
 * The work has two steps around the parse: AddImportCommand binds each option to a field of
 * ImportArguments, and FinishImportArguments reads those fields once CLI11 has filled them. Values
 * that need checks of their own are first kept as text, so that an error can quote what was typed.
 * Failures are thrown as CLI::ValidationError, before a script or scene is loaded.
 */
#include "cli/ImportArguments.h"

#include <CLI/CLI.hpp>

#include "base/ModuleTexts.h"
#include "cli/Text.h"
#include "formats/SceneFormats.h"

namespace cli {
namespace {

// Every option appears in an example; they run from the repository's top folder.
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

/// A script holds no times: its data lines are frames, one after the other, at this rate.
constexpr const char* kImportFpsDefault = "the rate of the --scene, chosen from its key times; else 30";

} // namespace

// CLI11 keeps references to the fields of args and writes through them during the parse, so args
// must neither move nor be copied in between. The script and the dialog flag go straight into
// args.options; the other texts wait for FinishImportArguments.
void AddImportCommand(CLI::App& app, ImportArguments& args) {
  ImportOptions& im = args.options;
  CLI::App* command = app.add_subcommand(
      "import", "Make a camera from a VistaPro 4.0 SCRIPT, add it to a scene and write the scene");
  command->add_option("SCRIPT", im.script, "The VistaPro 4.0 script (.scr; - for standard input)")->required()->type_name("");
  command
      ->add_option("-o,--output", args.output,
                   "The scene to write (" + formats::ExtensionList(true) + "; - for standard output, with --format)")
      ->type_name("OUT")
      ->required();
  command
      ->add_option("--format", args.format,
                   "The format of a scene written to standard output (" + formats::ExtensionList(true) + ")")
      ->type_name("EXT");
  command
      ->add_option("--scene", args.base,
                   "The scene to add the camera to; it is never changed (default: an empty scene; - for "
                   "standard input)")
      ->type_name("BASE");
  command
      ->add_option("--name", args.name,
                   "The camera's name, at most " + std::to_string(kCameraNameBytes) +
                       " bytes (default: " + kDefaultCameraName + ", or the next free name such as " +
                       kDefaultCameraName + "01)")
      ->type_name("NAME");
  command
      ->add_option("--start-frame", args.startFrame,
                   "The frame of the script's first data line: its keys go to frames N, N+1, ... (default 0; "
                   "the export's message says which frame a script's first line holds)")
      ->type_name("N");
  AddSceneOptions(*command, im.sceneOptions, args.sceneTexts, kImportFpsDefault,
                  "Width:height of the new camera (default 4:3)", false);
  command->add_flag("--dialog", im.dialog, "Type the camera's name on the terminal, starting from --name or the proposed one");
  command->footer(kImportExamples);
  // FinishImportArguments asks this pointer which options were given, so it must be set before
  // that runs.
  args.command = command;
}

ImportOptions FinishImportArguments(const ImportArguments& args) {
  ImportOptions im = args.options;
  FinishSceneOptions(im.sceneOptions, args.sceneTexts);
  im.output = args.output;
  // An empty text leaves baseScene unset, which RunImport takes as no base scene.
  if (!args.base.empty()) im.baseScene = args.base;
  // The count tells an absent option from an empty one: without --start-frame nothing is parsed
  // and the default in ImportOptions stays, while a given text must parse and be 0 or more.
  if (args.command->count("--start-frame") > 0 && (!ParseWholeNumber(args.startFrame, im.startFrame) || im.startFrame < 0)) {
    throw CLI::ValidationError("--start-frame", "'" + Printable(args.startFrame) +
                                                    "' is not a frame number from 0 up (a scene's times start at 0)");
  }
  // Standard input can be consumed only once, so "import - --scene -" is refused.
  if (IsStandardStream(im.script) && im.baseScene && IsStandardStream(*im.baseScene)) {
    throw CLI::ValidationError("--scene", "the script and the base scene cannot both come from standard input");
  }
  // Left unset, the name tells the later steps that none was given; an empty --name still counts
  // as given.
  if (args.command->count("--name") > 0) {
    if (!IsValidUtf8(args.name)) throw CLI::ValidationError("--name", "'" + Printable(args.name) + "' is not valid UTF-8 text");
    im.name = args.name;
  }
  if (IsStandardStream(im.output)) {
    if (args.format.empty()) {
      throw CLI::ValidationError("--output", "a scene written to standard output needs --format (" +
                                                 formats::ExtensionList(true) + ")");
    }
    // CheckImport and WriteScene append this to a file name to get the format and the staged file,
    // so it must work as a suffix.
    im.format = SceneFormatExtension(args.format, true);
  } else {
    if (!args.format.empty()) {
      throw CLI::ValidationError("--format", "names the format of a scene written to standard output (-o -); the "
                                             "extension of '" + Printable(im.output.string()) + "' chooses its format");
    }
    // The format found is dropped here, since CheckImport looks it up again; asking now reports an
    // unusable extension as an error in the arguments.
    if (auto format = formats::FormatForWriting(im.output); !format) {
      throw CLI::ValidationError("--output", format.error().What());
    }
  }
  return im;
}

} // namespace cli
