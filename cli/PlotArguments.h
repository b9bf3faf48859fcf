#pragma once
// The `plot` command on the command line (CLI11): its options, and their checks once parsed.
#include <string>

#include "cli/CommonOptions.h"
#include "cli/PlotOptions.h"

namespace CLI {
class App;
}

namespace cli {

/// What the plot command's options parse into, kept until FinishPlotArguments checks them.
struct PlotArguments {
  /// The subcommand, once added: command->parsed() tells whether the command line chose it.
  CLI::App* command = nullptr;
  PlotOptions options;
  SceneOptionTexts sceneTexts;
  std::string output, frames, every, size, terrain, format, views, viewFrames;
};

/// Adds the `plot` subcommand and its options to app. args receives what they parse into and must
/// outlive the parse.
void AddPlotCommand(CLI::App& app, PlotArguments& args);

/// The options of a parse that chose the plot command, checked: the output's extension, --frames,
/// --every, --size, --views, --view-frames, --fps and --aspect. Throws CLI::ValidationError naming the option and the fault.
PlotOptions FinishPlotArguments(const PlotArguments& args);

} // namespace cli
