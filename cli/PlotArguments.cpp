#include "cli/PlotArguments.h"

#include <CLI/CLI.hpp>

#include "cli/CommonOptions.h"
#include "plot/PlotFile.h"
#include "plot/Sheet.h"

namespace cli {
namespace {

// Each option appears in an example; they run from the repository's top folder.
constexpr const char* kPlotExamples = R"(
The sheet: a plan view (north up, scale bar) over the terrain's relief and contours, and an
elevation view of height over frame with the ground under the camera; the path coloured by
frame, view ticks, field-of-view wedges, frame labels and cuts marked. A camera below the
ground is reported with its frames.

Examples:
  tolvarin plot examples/terrain.gltf -o flight.svg --camera FlightCam
  tolvarin plot examples/flight.scr --output circuit.png --scene examples/terrain.gltf
  tolvarin plot examples/terrain.gltf -o tower.pdf --camera TowerCam --frames 0:48 --every 12 --size 1200x900
  tolvarin import examples/flight.scr -o - --format chan | tolvarin plot - -o chan.svg --format chan --aspect 16:9)";

} // namespace

void AddPlotCommand(CLI::App& app, PlotArguments& args) {
  CLI::App* plot = app.add_subcommand("plot", "Draw a camera's flight over its terrain (plan and elevation) as SVG, PDF or PNG");
  plot->add_option("INPUT", args.options.input, "A scene file with the camera, or a 4.0-dialect script (.scr)")
      ->required()
      ->type_name("");
  plot->add_option("-o,--output", args.output, std::string("The picture to write (") + plot::PlotExtensions() + ")")
      ->required()
      ->type_name("OUT");
  plot->add_option("--camera", args.options.camera, "The scene camera to draw (default: the first camera)")->type_name("NAME");
  plot->add_option("--frames", args.frames, "Draw these frames instead of the camera's keys (of a script: these of its frames)")
      ->type_name("START:END");
  plot->add_option("--every", args.every, "Frames between view-direction ticks (default: a round step, about 40 ticks)")
      ->type_name("N");
  plot->add_option("--size", args.size, "Page size: pixels for PNG, points for SVG and PDF (default 1600x1200)")
      ->type_name("WxH");
  plot->add_option("--scene", args.terrain, "Draw the meshes of this scene as the ground (default: the input scene's own)")
      ->type_name("TERRAIN");
  plot->add_option("--aspect", args.aspect,
                   "Width:height of cameras whose scene gives none; the field-of-view wedges follow from it "
                   "(default 4:3)")
      ->type_name("W:H");
  AddInputFormatOption(*plot, args.format);
  plot->footer(kPlotExamples);
  args.command = plot;
}

PlotOptions FinishPlotArguments(const PlotArguments& args) {
  PlotOptions options = args.options;
  options.output = args.output;
  if (!plot::PlotFormatFromPath(options.output)) {
    throw CLI::ValidationError("--output", "'" + args.output + "' is not a picture tolvarin writes: " +
                                               plot::PlotExtensions());
  }
  if (!args.frames.empty()) {
    FrameRange range;
    std::string why;
    if (!ParseFrameRange(args.frames, range, why)) throw CLI::ValidationError("--frames", why);
    options.frames = range;
  }
  if (!args.every.empty() && (!ParseWholeNumber(args.every, options.tickEvery) || options.tickEvery < 1)) {
    throw CLI::ValidationError("--every", "'" + args.every + "' is not a whole number of frames from 1 up");
  }
  if (!args.size.empty()) {
    const std::size_t x = args.size.find_first_of("xX");
    const bool parsed = x != std::string::npos && ParseWholeNumber(args.size.substr(0, x), options.width) &&
                        ParseWholeNumber(args.size.substr(x + 1), options.height);
    if (!parsed || options.width < plot::kMinSheetWidth || options.height < plot::kMinSheetHeight ||
        options.width > plot::kMaxSheetSide || options.height > plot::kMaxSheetSide) {
      throw CLI::ValidationError("--size", "'" + args.size + "' is not WxH from " + std::to_string(plot::kMinSheetWidth) +
                                               "x" + std::to_string(plot::kMinSheetHeight) + " to " +
                                               std::to_string(plot::kMaxSheetSide) + "x" +
                                               std::to_string(plot::kMaxSheetSide));
    }
  }
  if (!args.terrain.empty()) options.terrain = args.terrain;
  CheckInputFormat(options.sceneOptions, args.format, options.input);
  if (!args.aspect.empty()) {
    std::string why;
    if (!ParseAspect(args.aspect, options.sceneOptions.aspect, why)) throw CLI::ValidationError("--aspect", why);
    options.sceneOptions.aspectGiven = true;
  }
  return options;
}

} // namespace cli
