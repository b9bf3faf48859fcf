#pragma once
// A mistyped command or option, named as it was typed with the nearest known one.
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace cli {

/// The number of single-character insertions, deletions, substitutions and swaps of neighbours
/// that turn a into b ("exprot" to "export" is one swap).
std::size_t TypingDistance(const std::string& a, const std::string& b);

/// Of known, the one nearest to word when it is near enough to be what was meant; else empty.
std::string NearestWord(const std::string& word, const std::vector<std::string>& known);

/// The first word of args (in the order typed) that app does not know: a command that is none
/// of its subcommands, or an option that neither the command it follows nor the tool has, as a
/// message ("there is no command 'exprot'; did you mean 'export'?"). Nothing when every word is
/// known, for a parse that failed for another reason.
std::optional<std::string> FindUnknownWord(const CLI::App& app, const std::vector<std::string>& args);

} // namespace cli
