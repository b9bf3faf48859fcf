#pragma once
// The manual page, made at build time from the command table and the format table, so that it
// lists every command, option, format and example the tool has.
#include <string>
#include <string_view>

#include "cli/CommandTable.h"

namespace cli {

/// The page: the template's text (roff) with its fields filled in: @VERSION@, @EXTENSIONS@ (the
/// extensions read, inline), @SYNOPSIS@, @COMMANDS@, @OPTIONS@ (a section per command),
/// @FORMATS@ and @EXAMPLES@. A field the template lacks is left out; one it names twice is
/// filled twice.
std::string ManualPage(const CommandTable& table, std::string_view pageTemplate, std::string_view version);

} // namespace cli
