#pragma once
// The command line as data: each command with its arguments, options and examples, read from the
// parser's own declarations, so that the manual page and the shell completion list what the
// parser takes.
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace cli {

/// One option, or one argument of a command.
struct OptionEntry {
  /// "-o", "--output"; empty for an argument.
  std::vector<std::string> names;
  /// What follows the option ("OUT", "RATE"), or the argument's own name ("SCENE"); empty for a
  /// flag.
  std::string value;
  std::string description;
  bool required = false;
};

struct CommandEntry {
  std::string name;
  std::string description;
  std::vector<OptionEntry> arguments;  ///< in the order they are given
  std::vector<OptionEntry> options;    ///< as the help lists them, --help included
  std::vector<std::string> examples;   ///< the help's example lines ("tolvarin export ...")
};

struct CommandTable {
  std::string description;             ///< what the tool does, in one line
  std::vector<OptionEntry> global;     ///< the options of the tool itself
  std::vector<CommandEntry> commands;  ///< in the order they were declared
  std::vector<std::string> examples;   ///< the tool's own help's example lines
};

/// The table of a parser built as ParseArguments builds it.
CommandTable TableOf(const CLI::App& app);

} // namespace cli
