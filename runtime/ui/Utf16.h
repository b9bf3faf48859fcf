#pragma once
// UTF-16 for the texts that the runtime writes into resources (reading uses the module
// loader's runtime::Utf8FromUtf16), and code points for the terminal operator.
#include <string>
#include <string_view>

namespace runtime::ui {

/// The UTF-16 form of a UTF-8 text; malformed bytes become U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);
/// The code points of a UTF-8 text; malformed bytes become U+FFFD.
std::u32string Utf32FromUtf8(std::string_view text);

} // namespace runtime::ui
