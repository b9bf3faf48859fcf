/*
 * Walks a built CLI11 parser and copies its declarations into plain structs, without parsing or
 * changing anything. TableOf takes the tool's own options first and then makes one entry per
 * subcommand. For both it uses AddOptions, which sorts the converted options into options and
 * arguments, and ExamplesOf, which picks the runnable lines out of a footer.
 */
#include "cli/CommandTable.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace cli {
namespace {

OptionEntry EntryOf(const CLI::Option& option) {
  OptionEntry entry;
  for (const std::string& s : option.get_snames()) entry.names.push_back("-" + s);
  for (const std::string& l : option.get_lnames()) entry.names.push_back("--" + l);
  // CLI11 keeps names without their dashes, so an entry with no names here is a positional
  // argument and shows its own name. A named option shows its type name: "--fps" gives "RATE".
  entry.value = entry.names.empty() ? option.get_name() : option.get_type_name();
  // A flag takes nothing, whatever CLI11 names its type.
  if (!entry.names.empty() && option.get_items_expected_max() == 0) entry.value.clear();
  entry.description = option.get_description();
  entry.required = option.get_required();
  return entry;
}

/// The lines of a help's footer that run the tool, without their indent.
std::vector<std::string> ExamplesOf(const std::string& footer) {
  std::vector<std::string> examples;
  std::istringstream lines(footer);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    // The nine characters compared include the blank after the name, so a longer word that begins
    // the same way does not match. A line with a pipe between two commands stays one example.
    if (start != std::string::npos && line.compare(start, 9, "tolvarin ") == 0) examples.push_back(line.substr(start));
  }
  return examples;
}

void AddOptions(const CLI::App& app, std::vector<OptionEntry>& options, std::vector<OptionEntry>* arguments) {
  for (const CLI::Option* option : app.get_options()) {
    OptionEntry entry = EntryOf(*option);
    if (entry.names.empty()) {
      if (arguments) arguments->push_back(std::move(entry));
    } else {
      options.push_back(std::move(entry));
    }
  }
}

} // namespace

CommandTable TableOf(const CLI::App& app) {
  CommandTable table;
  table.description = app.get_description();
  // The null pointer drops positional arguments of the tool itself, for which the table has no
  // field.
  AddOptions(app, table.global, nullptr);
  table.examples = ExamplesOf(app.get_footer());
  // Given a filter, CLI11 returns the declared subcommands that pass it; without one it would
  // return just those chosen by a parse.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    CommandEntry command;
    command.name = sub->get_name();
    command.description = sub->get_description();
    AddOptions(*sub, command.options, &command.arguments);
    command.examples = ExamplesOf(sub->get_footer());
    table.commands.push_back(std::move(command));
  }
  return table;
}

} // namespace cli
