#pragma once
// Text the tool prints or writes: names as a terminal may show them, names as the module's
// dialogs compare them, and UTF-8 that stays valid when the module cuts a name.
#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

/// text with every control character (C0, DEL, C1) and every byte that is not part of valid UTF-8
/// escaped as \n, \r, \t, \0 or \xHH (C1 as \u0085), so that a name read from a file cannot end
/// a line, move the cursor or forge a message; other text is kept as it is.
std::string Printable(std::string_view text);

/// The name as the module's dialogs see it: a C string, so up to its first NUL. Every match of a
/// name the user gives (--camera) compares this.
std::string_view DialogName(std::string_view name);

/// Whether text is valid UTF-8 (no overlong forms, surrogates or code points beyond U+10FFFF).
bool IsValidUtf8(std::string_view text);

/// text without an incomplete UTF-8 sequence at its end (what a cut after a byte count leaves).
std::string_view WithoutIncompleteTail(std::string_view text);

/// The number of code points of valid UTF-8 text (its width in a terminal, near enough for
/// aligning columns of names).
std::size_t DisplayWidth(std::string_view text);

} // namespace cli
