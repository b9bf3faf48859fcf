/*
 * Declares the plot subcommand and turns what was typed into checked PlotOptions. AddPlotCommand
 * binds each option to a field of PlotArguments, several of them as plain text; once the command
 * line is parsed, FinishPlotArguments converts those texts and throws CLI::ValidationError, naming
 * the option, when one does not hold. Both work on the same PlotArguments, which must outlive the
 * parse because the parser writes into it by reference. The first also stores the subcommand
 * there, and the second asks it which options were given.
 */
#include "cli/PlotArguments.h"

#include <CLI/CLI.hpp>

#include "cli/CommonOptions.h"
#include "cli/Text.h"
#include "plot/PlotFile.h"
#include "plot/Sheet.h"

namespace cli {
namespace {

// Each option appears in an example; they run from the repository's top folder.
constexpr const char* kPlotExamples = R"(
The sheet: a plan view (north up, coordinates, scale bar) over the terrain's relief and
contours; a profile of height over the distance flown with the ground under the camera, at one
scale for both axes where the page allows (so the view ticks and wedges show the camera's true
pitch); pictures of what the camera sees at a few frames; and a line for each thing assumed
(field of view, aspect, terrain, frame rate). The path is coloured by frame, with view ticks,
field-of-view wedges, frame labels and cuts marked. A camera below the ground is reported with
its frames.

Examples:
  tolvarin plot examples/terrain.gltf -o flight.svg --camera FlightCam
  tolvarin plot examples/flight.scr --output circuit.png --scene examples/terrain.gltf
  tolvarin plot examples/terrain.gltf -o tower.pdf --camera TowerCam --frames 0:48 --every 12 --size 1200x900
  tolvarin plot examples/terrain.gltf -o views.png --camera FlightCam --views 8 --fps 24 --aspect 16:9
  tolvarin plot examples/terrain.gltf -o three.svg --camera FlightCam --view-frames 0,144,288 --animation 0
  tolvarin plot examples/flight.scr -o bare.pdf --views 0
  tolvarin import examples/flight.scr -o - --format chan | tolvarin plot - -o chan.svg --format chan --aspect 16:9)";

/// "0,120,240": whole frame numbers, comma-separated, at most plot::kMaxViews of them.
bool ParseFrameList(const std::string& text, std::vector<int>& out) {
  // On failure out keeps the frames read before the bad piece, so the caller must not use it after
  // a false return.
  out.clear();
  std::size_t at = 0;
  // The test is <= so that an empty piece at the end is still looked at: "0," gives "0" and then
  // "", which goes to ParseWholeNumber like any other. For "0,120" the pieces end at 1 and 5, and
  // at becomes 2, then 6, which stops the loop.
  while (at <= text.size()) {
    // find gives npos after the last comma; min turns that into the end of the text, so the last
    // piece needs no case of its own.
    const std::size_t comma = std::min(text.find(',', at), text.size());
    int frame = 0;
    if (!ParseWholeNumber(text.substr(at, comma - at), frame)) return false;
    out.push_back(frame);
    at = comma + 1;
  }
  // Only the count is checked here. Order and repeats are not, so "5,5" counts as two frames.
  return !out.empty() && out.size() <= static_cast<std::size_t>(plot::kMaxViews);
}

} // namespace

void AddPlotCommand(CLI::App& app, PlotArguments& args) {
  CLI::App* plot = app.add_subcommand("plot", "Draw a camera's flight over its terrain (plan, profile, views from the camera) as SVG, PDF or PNG");
  plot->add_option("INPUT", args.options.input, "A scene file with the camera, or a 4.0-dialect script (.scr)")
      ->required()
      ->type_name("");
  plot->add_option("-o,--output", args.output, std::string("The picture to write (") + plot::PlotExtensions() + ")")
      ->required()
      ->type_name("OUT");
  plot->add_option("--camera", args.options.camera, "The scene camera to draw (default: the first camera)")->type_name("NAME");
  plot->add_option("--frames", args.frames, "Draw these frames instead of the camera's keys (of a script: these of its frames)")
      ->type_name("START:END");
  // Bound as text, like the size and view options below, so that the range check and its message
  // are left to FinishPlotArguments.
  plot->add_option("--every", args.every, "Frames between view-direction ticks (default: a round step, about 40 ticks)")
      ->type_name("N");
  plot->add_option("--size", args.size,
                   "Page size: pixels for PNG (default 1600x1200), points for SVG and PDF (default 842x595, A4 landscape)")
      ->type_name("WxH");
  plot->add_option("--views", args.views,
                   "Pictures of what the camera sees, at frames spread over the flight (default 4, 0 for none, at most " +
                       std::to_string(plot::kMaxViews) + ")")
      ->type_name("N");
  plot->add_option("--view-frames", args.viewFrames, "Pictures of what the camera sees at these frames instead")
      ->type_name("A,B,C");
  plot->add_option("--scene", args.terrain, "Draw the meshes of this scene as the ground (default: the input scene's own)")
      ->type_name("TERRAIN");
  // The texts in args.sceneTexts are handed to FinishSceneOptions after the parse, which completes
  // args.options.sceneOptions from them.
  AddSceneOptions(*plot, args.options.sceneOptions, args.sceneTexts, kSceneFpsDefault,
                  "Width:height of cameras whose input gives none (a script gives none) (default 4:3): the views' shape "
                  "and the profile's vertical field of view follow from it",
                  true);
  AddInputFormatOption(*plot, args.format);
  plot->footer(kPlotExamples);
  // The app owns the subcommand, so it must still exist when FinishPlotArguments calls count on
  // this pointer.
  args.command = plot;
}

// Call it after AddPlotCommand and the parse: it reads args.command without a test. The order of
// the checks decides which error is reported when several options are wrong, as the first throw
// ends it.
PlotOptions FinishPlotArguments(const PlotArguments& args) {
  // Given, even as an empty word ("--views ''" from an unset shell variable): checked, never
  // taken as absent.
  const auto given = [&](const char* option) { return args.command->count(option) > 0; };
  // A copy, which already has what the parser wrote directly, such as the input and the camera. A
  // throw further down discards it half filled and leaves args as parsed.
  PlotOptions options = args.options;
  options.output = args.output;
  // The path alone decides the picture's format, so an unknown one is refused here, before any
  // drawing.
  if (!plot::PlotFormatFromPath(options.output)) {
    throw CLI::ValidationError("--output", "'" + args.output + "' is not a picture tolvarin writes: " +
                                               plot::PlotExtensions());
  }
  // Without the option, options.frames keeps the value it came with, so later code can tell a
  // chosen range from none.
  if (given("--frames")) {
    FrameRange range;
    std::string why;
    if (!ParseFrameRange(args.frames, range, why)) throw CLI::ValidationError("--frames", why);
    options.frames = range;
  }
  // The parse stands left of the ||, so tickEvery is compared only once it holds the number typed.
  // 0 is refused, since ticks 0 frames apart would never advance.
  if (given("--every") && (!ParseWholeNumber(args.every, options.tickEvery) || options.tickEvery < 1)) {
    throw CLI::ValidationError("--every", "'" + args.every + "' is not a whole number of frames from 1 up");
  }
  if (given("--size")) {
    // Splits at the first x of either case: "1200x900" gives 1200 and 900, while "800x600x2"
    // leaves "600x2" as the height to parse. Without an x, the && stops before npos is used as a
    // position.
    const std::size_t x = args.size.find_first_of("xX");
    int width = 0, height = 0;
    const bool parsed = x != std::string::npos && ParseWholeNumber(args.size.substr(0, x), width) &&
                        ParseWholeNumber(args.size.substr(x + 1), height);
    // Both are set before the test below because it dereferences them. After a failed parse they
    // may hold 0, but !parsed then leads to the throw, so they are not returned.
    options.width = width;
    options.height = height;
    if (!parsed || *options.width < plot::kMinSheetWidth || *options.height < plot::kMinSheetHeight ||
        *options.width > plot::kMaxSheetSide || *options.height > plot::kMaxSheetSide) {
      throw CLI::ValidationError("--size", "'" + args.size + "' is not WxH from " + std::to_string(plot::kMinSheetWidth) +
                                               "x" + std::to_string(plot::kMinSheetHeight) + " to " +
                                               std::to_string(plot::kMaxSheetSide) + "x" +
                                               std::to_string(plot::kMaxSheetSide));
    }
  }
  // Unlike --every, 0 is accepted here and means no pictures; kMaxViews itself is still allowed.
  if (given("--views") &&
      (!ParseWholeNumber(args.views, options.views) || options.views < 0 || options.views > plot::kMaxViews)) {
    throw CLI::ValidationError("--views", "'" + Printable(args.views) + "' is not a whole number of pictures from 0 to " +
                                              std::to_string(plot::kMaxViews));
  }
  if (given("--view-frames") && !ParseFrameList(args.viewFrames, options.viewFrames)) {
    throw CLI::ValidationError("--view-frames", "'" + Printable(args.viewFrames) + "' is not a list of 1 to " +
                                                    std::to_string(plot::kMaxViews) +
                                                    " whole frame numbers such as 0,120,240");
  }
  // Placed after both options' own checks, so a malformed value is reported before the clash
  // between the two.
  if (given("--views") && given("--view-frames")) {
    throw CLI::ValidationError("--view-frames", "give --views or --view-frames, not both");
  }
  FinishSceneOptions(options.sceneOptions, args.sceneTexts);
  if (!args.terrain.empty()) options.terrain = args.terrain;
  // Comes last because it takes the finished scene options together with the input, which decides
  // whether a format may be named.
  CheckInputFormat(options.sceneOptions, args.format, options.input);
  return options;
}

} // namespace cli
