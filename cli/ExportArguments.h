#pragma once
// The `export` command on the command line (CLI11): its options, and their checks once parsed.
#include <string>

#include "cli/CommonOptions.h"
#include "cli/Options.h"

namespace CLI {
class App;
}

namespace cli {

/// What the export command's options parse into, kept until FinishExportArguments checks them.
struct ExportArguments {
  /// The subcommand, once added: command->parsed() tells whether the command line chose it.
  CLI::App* command = nullptr;
  ExportOptions options;
  SceneOptionTexts sceneTexts;
  std::string frames, camera, format;
};

/// Adds the `export` subcommand and its options to app; args must outlive the parse.
void AddExportCommand(CLI::App& app, ExportArguments& args);

/// The options of a parse that chose export, checked. Throws CLI::ValidationError.
ExportOptions FinishExportArguments(const ExportArguments& args);

} // namespace cli
