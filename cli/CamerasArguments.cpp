/*
 * Declares the `cameras` subcommand to CLI11 and turns what was parsed into checked options. CLI11
 * writes straight into the members of `args` bound here, so AddCamerasCommand must run before the
 * parse and FinishCamerasArguments after it.
 */
#include "cli/CamerasArguments.h"

#include <CLI/CLI.hpp>

#include "formats/SceneFormats.h"

namespace cli {
namespace {

// Every option appears in an example; they run from the repository's top folder.
constexpr const char* kCamerasExamples = R"(
Examples:
  tolvarin cameras examples/terrain.gltf
  tolvarin cameras examples/terrain.gltf --json
  tolvarin cameras examples/terrain.gltf --animation Flight --fps 24 --aspect 16:9
  tolvarin import examples/flight.scr -o - --format chan | tolvarin cameras - --format chan
)";

} // namespace

void AddCamerasCommand(CLI::App& app, CamerasArguments& args) {
  CamerasOptions& ca = args.options;
  CLI::App* command = app.add_subcommand(
      "cameras", "List the cameras of SCENE: number, name, path, view, key range and frame rate");
  // The help takes its extensions from the format table, so it follows the formats the tool has.
  // The empty type name keeps CLI11's own type label out of the help.
  command->add_option("SCENE", ca.scene, "The scene (" + formats::ExtensionList(false) + "; - for standard input)")
      ->required()
      ->type_name("");
  command->add_flag("--json", ca.json, "Print a JSON array with one object per camera instead of the table");
  AddSceneOptions(*command, ca.sceneOptions, args.sceneTexts, kSceneFpsDefault,
                  "Width:height of cameras whose scene gives none; their horizontal field of view follows from it "
                  "(default 4:3)",
                  true);
  AddInputFormatOption(*command, args.format);
  command->footer(kCamerasExamples);
  // The app owns the subcommand, so this pointer is valid only as long as the app is.
  args.command = command;
}

CamerasOptions FinishCamerasArguments(const CamerasArguments& args) {
  // Works on a copy, so the parsed arguments stay as they were.
  CamerasOptions ca = args.options;
  FinishSceneOptions(ca.sceneOptions, args.sceneTexts);
  CheckInputFormat(ca.sceneOptions, args.format, ca.scene);
  return ca;
}

} // namespace cli
