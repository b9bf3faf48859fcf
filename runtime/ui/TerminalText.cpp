#include "runtime/ui/TerminalText.h"

#include <wchar.h>

#include "base/Utf16.h"

namespace runtime::ui {

std::wstring WideFromUtf8(std::string_view text) {
  const std::u32string points = base::Utf32FromUtf8(text);
  return std::wstring(points.begin(), points.end());
}

std::string Utf8FromWide(std::wstring_view text) {
  std::u32string points;
  points.reserve(text.size());
  for (const wchar_t w : text) points += static_cast<char32_t>(w);
  return base::Utf8FromUtf32(points);
}

Label ParseLabel(std::wstring_view text) {
  Label label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone '&' at the end is kept as text, and only the first mnemonic counts. "A&&B &Go" gives
    // "A&B Go" with mnemonic 4.
    if (text[i] == L'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != L'&' && label.mnemonic == std::wstring::npos) label.mnemonic = label.text.size();
    }
    label.text += text[i];
  }
  return label;
}

std::wstring ShowableOnTerminal(std::wstring_view text, bool unicode) {
  std::wstring out(text);
  for (wchar_t& c : out) {
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (control || (!unicode && c > 0x7E) || (unicode && ::wcwidth(c) < 0 && c > 0x7E)) c = L'?';
  }
  return out;
}

int CellWidth(wchar_t c) {
  const int width = ::wcwidth(c);
  return width < 0 ? 1 : width;
}

int CellWidth(std::wstring_view text) {
  int cells = 0;
  for (const wchar_t c : text) cells += CellWidth(c);
  return cells;
}

std::wstring_view ClipToCells(std::wstring_view text, int cols) {
  int used = 0;
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    const int width = CellWidth(text[end]);
    // A wide character is never split: two of them in 3 cells leave one. Combining marks take 0
    // cells and still join a full line.
    if (used + width > cols) break;
    used += width;
  }
  return text.substr(0, end);
}

std::vector<std::wstring> WrapToCells(std::wstring_view text, int cols) {
  std::vector<std::wstring> lines;
  if (cols < 1) cols = 1;
  std::size_t start = 0;
  while (true) {
    const std::size_t newline = text.find(L'\n', start);
    std::wstring_view paragraph = text.substr(start, newline == std::wstring_view::npos ? text.npos : newline - start);
    // Runs at least once, so an empty paragraph gives an empty line.
    do {
      std::wstring_view fits = ClipToCells(paragraph, cols);
      if (fits.size() < paragraph.size()) {
        const std::size_t space = fits.rfind(L' ');
        // "hello world" in 8 cells first fits "hello wo", is cut at index 5 to "hello", and
        // "world" starts the next line. A space at index 0 is no break, as it would leave an empty
        // line.
        if (space != std::wstring_view::npos && space > 0) fits = fits.substr(0, space);
        if (fits.empty()) fits = paragraph.substr(0, 1); // a character wider than the line
      }
      std::wstring line(fits);
      while (!line.empty() && line.back() == L' ') line.pop_back();
      lines.push_back(std::move(line));
      paragraph.remove_prefix(fits.size());
      while (!paragraph.empty() && paragraph.front() == L' ') paragraph.remove_prefix(1);
    } while (!paragraph.empty());
    if (newline == std::wstring_view::npos) break;
    start = newline + 1;
  }
  return lines;
}

} // namespace runtime::ui
