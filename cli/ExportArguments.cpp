/*
 * Declares the export command and turns its parsed texts into ExportOptions. AddExportCommand runs
 * before the parse and lets CLI11 write flags and paths straight into args.options, while values
 * that need a check wait as text in ExportArguments. FinishExportArguments runs after a parse that
 * chose export, checks those texts and returns a completed copy. Both must be given the same
 * ExportArguments, because the second asks the stored subcommand what was given.
 */
#include "cli/ExportArguments.h"

#include <CLI/CLI.hpp>

#include "formats/SceneFormats.h"

namespace cli {
namespace {

// Every option appears in an example; the tests run each example line on the bundled examples,
// so keep them working from the repository's top folder and free of shell syntax but for a pipe
// between two tolvarin commands.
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

} // namespace

void AddExportCommand(CLI::App& app, ExportArguments& args) {
  // CLI11 holds references into args through ex, so args must not be moved or destroyed before the
  // parse is over.
  ExportOptions& ex = args.options;
  CLI::App* command = app.add_subcommand("export", "Write the flight of a camera of SCENE as a VistaPro script");
  // The empty type name keeps CLI11 from printing a type such as TEXT beside the argument's name
  // in the help.
  command->add_option("SCENE", ex.scene, "The scene (" + formats::ExtensionList(false) + "; - for standard input)")
      ->required()
      ->type_name("");
  command->add_option("OUT", ex.script, "The script to write (.scr; - for standard output)")->required()->type_name("");
  command
      ->add_option("--camera", args.camera,
                   "The camera: its name, its path as 'tolvarin cameras' lists it (Tower/TowerCam), or #N for "
                   "the N-th camera of that list (default: the first camera)")
      ->type_name("CAMERA");
  command
      ->add_option("--frames", args.frames,
                   "Write these frames instead of the span of the camera's own keys (any range: the "
                   "scene's animation range is widened to cover it)")
      ->type_name("START:END");
  command->add_flag("--classic", ex.classic,
                    "Write the classic dialect (CameraXYZ, TargetXYZ, Bank, FocalLength blocks) instead of "
                    "the 4.0 dialect (six numbers a frame)");
  command->add_flag("--no-focal-length", ex.noFocalLength, "Leave out the FocalLength lines of the classic dialect");
  // The final true adds --animation, whose values go directly into ex.sceneOptions.
  AddSceneOptions(*command, ex.sceneOptions, args.sceneTexts, kSceneFpsDefault,
                  "Width:height of cameras whose scene gives none; their horizontal field of view, and so the "
                  "classic dialect's FocalLength, follows from it (default 4:3)",
                  true);
  AddInputFormatOption(*command, args.format);
  command->add_flag("--dialog", ex.dialog, "Operate the export options on the terminal, starting from what the other flags set");
  command->footer(kExportExamples);
  // Kept for FinishExportArguments, which counts the uses of --camera through it and so cannot run
  // before this is set.
  args.command = command;
}

ExportOptions FinishExportArguments(const ExportArguments& args) {
  // Works on a copy, so args stays as the parse left it.
  ExportOptions ex = args.options;
  // The first check that fails throws and ends the rest. With a bad --fps and a bad --frames, the
  // user hears about --fps first.
  FinishSceneOptions(ex.sceneOptions, args.sceneTexts);
  CheckInputFormat(ex.sceneOptions, args.format, ex.scene);
  // An empty --frames text counts as not given and leaves ex.frames as it was.
  if (!args.frames.empty()) {
    FrameRange range;
    std::string why;
    // range may be half filled after a failure, so it is stored only once the parse has returned
    // true.
    if (!ParseFrameRange(args.frames, range, why)) throw CLI::ValidationError("--frames", why);
    ex.frames = range;
  }
  // Counts the option instead of testing the text, so an empty --camera value is still a choice to
  // be looked up. Without the option ex.camera stays unset, and the export then takes the first
  // camera.
  if (args.command->count("--camera") > 0) ex.camera = args.camera;
  return ex;
}

} // namespace cli
