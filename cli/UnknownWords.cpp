#include "cli/UnknownWords.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>

#include "cli/Text.h"

namespace cli {
namespace {

/// The names an option is typed by: "--camera", "-o".
std::vector<std::string> TypedNames(const CLI::Option& option) {
  std::vector<std::string> names;
  for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
  for (const std::string& name : option.get_snames()) names.push_back("-" + name);
  return names;
}

/// The option of command (or, as the global options fall through, of app) typed as name.
const CLI::Option* FindOption(const CLI::App& app, const CLI::App* command, const std::string& name) {
  if (command != nullptr) {
    if (const CLI::Option* option = command->get_option_no_throw(name)) return option;
  }
  return app.get_option_no_throw(name);
}

std::vector<std::string> OptionNames(const CLI::App& app, const CLI::App* command) {
  std::vector<std::string> names;
  for (const CLI::App* owner : {command, &app}) {
    if (owner == nullptr) continue;
    for (const CLI::Option* option : owner->get_options()) {
      for (std::string& name : TypedNames(*option)) names.push_back(std::move(name));
    }
  }
  return names;
}

std::string Hint(const std::string& word, const std::vector<std::string>& known) {
  const std::string nearest = NearestWord(word, known);
  return nearest.empty() ? std::string() : "; did you mean '" + nearest + "'?";
}

/// "a, b and c".
std::string Listed(const std::vector<std::string>& words) {
  std::string list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  }
  return list;
}

} // namespace

std::size_t TypingDistance(const std::string& a, const std::string& b) {
  // Optimal string alignment: three rows of the edit-distance table.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    before.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

std::string NearestWord(const std::string& word, const std::vector<std::string>& known) {
  std::string nearest;
  std::size_t best = static_cast<std::size_t>(-1);
  for (const std::string& candidate : known) {
    const std::size_t distance = TypingDistance(word, candidate);
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  // Near enough: a slip or two in a long word, one in a short one; a single letter ("-x") is
  // near every other, so only a longer word gets a hint.
  const std::size_t allowed = std::min<std::size_t>(nearest.size() / 3, 3);
  return best <= allowed ? nearest : std::string();
}

std::optional<std::string> FindUnknownWord(const CLI::App& app, const std::vector<std::string>& args) {
  const CLI::App* command = nullptr;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") break; // the rest are arguments, whatever they look like
    if (word.size() > 1 && word[0] == '-') {
      const bool isLong = word.size() > 2 && word[1] == '-';
      const std::string name = isLong ? word.substr(0, word.find('=')) : word.substr(0, 2);
      const CLI::Option* option = FindOption(app, command, name);
      if (option == nullptr) {
        const std::string owner = command != nullptr ? command->get_name() + " has" : std::string("tolvarin has");
        return owner + " no option '" + Printable(name) + "'" + Hint(name, OptionNames(app, command));
      }
      const bool valueAttached = isLong ? word.find('=') != std::string::npos : word.size() > 2;
      if (option->get_items_expected_min() > 0 && !valueAttached) ++i;
      continue;
    }
    if (command != nullptr) continue; // an argument of the command
    std::vector<std::string> names;
    for (const CLI::App* sub : app.get_subcommands(std::function<bool(const CLI::App*)>())) {
      if (sub->get_name() == word) command = sub;
      names.push_back(sub->get_name());
    }
    if (command == nullptr) {
      const std::string hint = Hint(word, names);
      return "there is no command '" + Printable(word) + "'" + (hint.empty() ? "; the commands are " + Listed(names) : hint);
    }
  }
  return std::nullopt;
}

} // namespace cli
