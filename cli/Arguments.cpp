#include "cli/Arguments.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "cli/PlotArguments.h"
#include "formats/SceneFormats.h"
#include "scene/FrameRate.h"

namespace cli {
namespace {

// Every command and option appears in an example; the tests run each example line on the
// bundled examples, so keep them working from the repository's top folder.
constexpr const char* kExportExamples = R"(
Examples:
  tolvarin export examples/terrain.gltf flight.scr --camera FlightCam
  tolvarin export examples/terrain.gltf still.scr --camera TowerCam --frames 0:48 --classic
  tolvarin export examples/terrain.gltf plain.scr --camera TowerCam --frames 0:48 --classic --no-focal-length
  tolvarin export examples/terrain.gltf flight.scr --animation Flight --fps 48
  tolvarin export examples/terrain.gltf tower.scr --camera TowerCam --frames 0:0 --aspect 16:9
  tolvarin export examples/terrain.gltf tower.scr --camera TowerCam --frames 0:48 --dialog)";

constexpr const char* kImportExamples = R"(
Examples:
  tolvarin import examples/flight.scr -o flight.glb --name Flight
  tolvarin import examples/flight.scr -o scene.gltf --scene examples/terrain.gltf --aspect 16:9
  tolvarin import examples/flight.scr --output flight25.gltf --fps 25
  tolvarin import examples/flight.scr -o flight.glb --name Flight --dialog)";

constexpr const char* kCamerasExamples = R"(
Examples:
  tolvarin cameras examples/terrain.gltf
  tolvarin cameras examples/terrain.gltf --animation Flight --fps 24 --aspect 16:9)";

constexpr const char* kExamples = R"(
Examples:
  tolvarin cameras examples/terrain.gltf
  tolvarin export examples/terrain.gltf flight.scr --camera FlightCam
  tolvarin export examples/terrain.gltf still.scr --camera TowerCam --frames 0:48 --classic
  tolvarin import examples/flight.scr -o flight.glb --name Flight
  tolvarin import examples/flight.scr -o scene.gltf --scene examples/terrain.gltf --aspect 16:9
  tolvarin plot examples/terrain.gltf -o flight.svg --camera FlightCam
  tolvarin --quiet export examples/terrain.gltf flight.scr
  tolvarin --version
  tolvarin --module build/release/bin/Tolvarin.dle --version
  tolvarin export --help

Exit status: 0 when the module's operation succeeded, 1 when it failed (its message says
why, with a line from the tool where the message does not), 2 for a command line that is
not understood.)";

bool ParseInt(const std::string& s, int& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool ParsePositive(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out) && out > 0.0;
}

/// Adds the options that every command reading a scene file has.
void AddSceneOptions(CLI::App& app, SceneOptions& options, std::string& fps, std::string& aspect, bool animation) {
  app.add_option("--fps", fps, "Frames per second of the scene (default: chosen from its key times, else 30)")->type_name("N");
  app.add_option("--aspect", aspect, "Width:height for cameras that give no aspect ratio, and for written cameras (default 4:3)")->type_name("W:H");
  if (animation) {
    app.add_option("--animation", options.animation, "Apply only this animation of the scene (by name, or by index)")->type_name("NAME");
  }
}

/// Checks --fps and --aspect and stores them.
void FinishSceneOptions(SceneOptions& options, const std::string& fps, const std::string& aspect) {
  if (!fps.empty()) {
    int value = 0;
    if (!ParseInt(fps, value) || !scene::IsValidRate(value)) {
      throw CLI::ValidationError("--fps", "'" + fps + "' is not a frame rate that divides 4800 ticks a second into whole frames");
    }
    options.framesPerSecond = value;
  }
  if (!aspect.empty()) {
    std::string why;
    if (!ParseAspect(aspect, options.aspect, why)) throw CLI::ValidationError("--aspect", why);
  }
}

} // namespace

bool ParseFrameRange(const std::string& text, FrameRange& out, std::string& why) {
  const auto colon = text.find(':', text.empty() ? 0 : 1); // a leading '-' belongs to START
  if (colon == std::string::npos || !ParseInt(text.substr(0, colon), out.start) ||
      !ParseInt(text.substr(colon + 1), out.end)) {
    why = "'" + text + "' is not START:END (two whole frame numbers)";
    return false;
  }
  if (out.start > out.end) {
    why = "'" + text + "': the start frame lies after the end frame";
    return false;
  }
  return true;
}

bool ParseAspect(const std::string& text, double& out, std::string& why) {
  const auto colon = text.find(':');
  double w = 0.0, h = 0.0;
  if (colon == std::string::npos || !ParsePositive(text.substr(0, colon), w) || !ParsePositive(text.substr(colon + 1), h)) {
    why = "'" + text + "' is not W:H (two positive numbers, e.g. 16:9)";
    return false;
  }
  out = w / h;
  return true;
}

ParsedCommand ParseArguments(int argc, char** argv, int& exitCode) {
  exitCode = -1;
  ParsedCommand parsed;
  CLI::App app{"tolvarin: VistaPro camera scripts from and into glTF 2.0 scenes, through the Tolvarin.dle module"};
  app.name("tolvarin");
  app.footer(kExamples);
  app.require_subcommand(0, 1);
  bool version = false;
  app.add_flag("--version", version, "Print the module's version (from its version resource) and exit");
  app.add_flag("-q,--quiet", parsed.global.quiet, "Print only errors and the module's messages");
  std::string module;
  app.add_option("--module", module, "The module file (default: Tolvarin.dle beside tolvarin)")->type_name("FILE");

  ExportOptions ex;
  std::string exFps, exAspect, exFrames;
  CLI::App* exportCmd = app.add_subcommand("export", "Write a camera of SCENE as a VistaPro script (dialog 105 answered from the flags)");
  exportCmd->add_option("SCENE", ex.scene, "The scene file (" + formats::ExtensionList(false) + ")")->required()->type_name("");
  exportCmd->add_option("OUT", ex.script, "The script to write (.scr)")->required()->type_name("");
  exportCmd->add_option("--camera", ex.camera, "The camera's name as the list shows it (default: the first camera)")->type_name("NAME");
  exportCmd->add_option("--frames", exFrames, "Sample these frames instead of the camera's keys")->type_name("START:END");
  exportCmd->add_flag("--classic", ex.classic, "Write the classic dialect instead of the 4.0 dialect");
  exportCmd->add_flag("--no-focal-length", ex.noFocalLength, "Leave out the FocalLength lines (classic dialect)");
  exportCmd->add_flag("--dialog", ex.dialog, "Operate the dialog on the terminal, starting from what the other flags set");
  AddSceneOptions(*exportCmd, ex.sceneOptions, exFps, exAspect, true);
  exportCmd->footer(kExportExamples);

  ImportOptions im;
  std::string imFps, imAspect, imBase, imOut;
  CLI::App* importCmd = app.add_subcommand("import", "Add the camera of a 4.0-dialect SCRIPT to a scene and write it (dialog 104 answered from the flags)");
  importCmd->add_option("SCRIPT", im.script, "The VistaPro 4.0 script (.scr)")->required()->type_name("");
  importCmd->add_option("-o,--output", imOut, "The scene to write (" + formats::ExtensionList(true) + ")")->type_name("OUT")->required();
  importCmd->add_option("--scene", imBase, "The base scene to add the camera to (default: an empty scene)")->type_name("BASE");
  importCmd->add_option("--name", im.name, "The camera's name, typed into the dialog (default: the proposed unique name)")->type_name("NAME");
  importCmd->add_flag("--dialog", im.dialog, "Operate the dialog on the terminal, starting from what the other flags set");
  AddSceneOptions(*importCmd, im.sceneOptions, imFps, imAspect, false);
  importCmd->footer(kImportExamples);

  CamerasOptions ca;
  std::string caFps, caAspect;
  CLI::App* camerasCmd = app.add_subcommand("cameras", "List the cameras of SCENE: node path, field of view, key range");
  camerasCmd->add_option("SCENE", ca.scene, "The scene file (" + formats::ExtensionList(false) + ")")->required()->type_name("");
  AddSceneOptions(*camerasCmd, ca.sceneOptions, caFps, caAspect, true);
  camerasCmd->footer(kCamerasExamples);

  PlotArguments pl;
  AddPlotCommand(app, pl);

  try {
    app.parse(argc, argv);
    if (!module.empty()) parsed.global.module = module;
    if (version) {
      parsed.command = VersionRequest{};
    } else if (exportCmd->parsed()) {
      FinishSceneOptions(ex.sceneOptions, exFps, exAspect);
      if (!exFrames.empty()) {
        FrameRange range;
        std::string why;
        if (!ParseFrameRange(exFrames, range, why)) throw CLI::ValidationError("--frames", why);
        ex.frames = range;
      }
      parsed.command = std::move(ex);
    } else if (importCmd->parsed()) {
      FinishSceneOptions(im.sceneOptions, imFps, imAspect);
      im.output = imOut;
      if (!imBase.empty()) im.baseScene = imBase;
      if (auto format = formats::FormatForWriting(im.output); !format) {
        throw CLI::ValidationError("--output", format.error().What());
      }
      parsed.command = std::move(im);
    } else if (camerasCmd->parsed()) {
      FinishSceneOptions(ca.sceneOptions, caFps, caAspect);
      parsed.command = std::move(ca);
    } else if (pl.command->parsed()) {
      parsed.command = FinishPlotArguments(pl);
    } else {
      throw CLI::RequiredError("a command: export, import, cameras or plot (or --help, --version)");
    }
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    exitCode = 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "tolvarin: usage: %s\nRun 'tolvarin --help' for the commands and options.\n", e.what());
    exitCode = 2;
  }
  return parsed;
}

} // namespace cli
