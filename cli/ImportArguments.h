#pragma once
// The `import` command on the command line (CLI11): its options, and their checks once parsed.
#include <string>

#include "cli/CommonOptions.h"
#include "cli/Options.h"

namespace CLI {
class App;
}

namespace cli {

/// What the import command's options parse into, kept until FinishImportArguments checks them.
struct ImportArguments {
  /// The subcommand, once added: command->parsed() tells whether the command line chose it.
  CLI::App* command = nullptr;
  ImportOptions options;
  SceneOptionTexts sceneTexts;
  std::string base, output, format, name, startFrame;
};

/// Adds the `import` subcommand and its options to app; args must outlive the parse.
void AddImportCommand(CLI::App& app, ImportArguments& args);

/// The options of a parse that chose import, checked: the output's format, standard streams and
/// the name's text. Throws CLI::ValidationError.
ImportOptions FinishImportArguments(const ImportArguments& args);

} // namespace cli
