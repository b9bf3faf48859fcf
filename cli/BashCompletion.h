#pragma once
// The bash completion, made at build time from the command table and the format table, so that
// it offers every command, option and extension the tool has.
#include <string>

#include "cli/CommandTable.h"

namespace cli {

/// The completion script: commands, each command's options (and the global ones, which stand
/// anywhere), values where the tool has a list (rates, aspects, formats, the scene's cameras) and
/// files by the extensions each argument takes. It uses bash-completion's helpers where that
/// package is loaded and plain `compgen` where it is not.
std::string BashCompletion(const CommandTable& table);

} // namespace cli
