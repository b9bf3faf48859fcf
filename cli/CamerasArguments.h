#pragma once
// The `cameras` command on the command line (CLI11): its options, and their checks once parsed.
#include <string>

#include "cli/CommonOptions.h"
#include "cli/Options.h"

namespace CLI {
class App;
}

namespace cli {

/// What the cameras command's options parse into, kept until FinishCamerasArguments checks them.
struct CamerasArguments {
  /// The subcommand, once added: command->parsed() tells whether the command line chose it.
  CLI::App* command = nullptr;
  CamerasOptions options;
  SceneOptionTexts sceneTexts;
  std::string format;
};

/// Adds the `cameras` subcommand and its options to app; args must outlive the parse.
void AddCamerasCommand(CLI::App& app, CamerasArguments& args);

/// The options of a parse that chose cameras, checked. Throws CLI::ValidationError.
CamerasOptions FinishCamerasArguments(const CamerasArguments& args);

} // namespace cli
