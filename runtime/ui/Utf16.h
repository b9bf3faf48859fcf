#pragma once
// Conversion between the UTF-16 texts of resources and the UTF-8 texts of the runtime.
#include <string>
#include <string_view>

namespace runtime::ui {

/// The UTF-8 form of a UTF-16 text; unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
/// The UTF-16 form of a UTF-8 text; malformed bytes become U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

} // namespace runtime::ui
