#pragma once
// Texts as a character terminal shows them: code points, the cells they take, labels with their
// mnemonics, wrapping and clipping. Cell widths come from wcwidth under the calling thread's
// locale; a locale without the character counts it as one cell.
#include <string>
#include <string_view>
#include <vector>

namespace runtime::ui {

/// The code points of UTF-8 text (malformed bytes as U+FFFD), and the UTF-8 of code points.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

/// A control's label: its text without the '&' marks, and where the mnemonic character stands
/// ("&Use camera keys" gives "Use camera keys" and 0). "&&" stands for one '&'.
struct Label {
  std::wstring text;
  std::size_t mnemonic = std::wstring::npos;
};
Label ParseLabel(std::wstring_view text);

/// The text with every character the terminal cannot show as '?': control characters always,
/// and everything beyond ASCII when the terminal's locale is not Unicode.
std::wstring ShowableOnTerminal(std::wstring_view text, bool unicode);

/// The cells a character takes (0 for a combining mark, 2 for a wide one), and a text's sum.
int CellWidth(wchar_t c);
int CellWidth(std::wstring_view text);
/// The longest start of text that fits in cols cells.
std::wstring_view ClipToCells(std::wstring_view text, int cols);
/// The text in lines of at most cols cells: broken at '\n', and at the last space that fits
/// where there is one (else within the word). Always at least one line.
std::vector<std::wstring> WrapToCells(std::wstring_view text, int cols);

} // namespace runtime::ui
