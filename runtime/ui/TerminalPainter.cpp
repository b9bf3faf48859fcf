/*
 * Draws one full frame of a dialog, message box or size notice onto the curses screen from a
 * snapshot, keeping no state between calls. PaintDialog takes the controller's snapshot and cell
 * rectangles, moves them from client to screen cells, and hands each visible control to the
 * painter for its kind. Drawing goes through a Canvas, which cuts it to the screen or to the
 * client area, so a control cannot overwrite the frame. A message box is laid out first and
 * painted second, and the caller tests clicks against the same layout. The curses screen must
 * already be up when a Paint function is called, and each ends with refresh, which puts the result
 * in view.
 */
#include "runtime/ui/TerminalPainter.h"

#include <algorithm>

#include "runtime/ui/Curses.h"
#include "runtime/ui/TerminalText.h"
#include "runtime/ui/Win32Extra.h"

namespace runtime::ui {
namespace {

// The widest a line of message text may get, in cells; LayOutMessageBox goes below it on a narrow
// terminal.
constexpr int kMessageWidth = 60;
const std::wstring kOk = L"OK";

// Writes within a clip rectangle of screen cells; nothing outside it is touched.
class Canvas {
public:
  // The clip is in screen cells, so callers pass screen positions to the methods, not positions
  // relative to the clip.
  explicit Canvas(CellRect clip) : clip_(clip) {}

  /// Text from a cell on, cut at the clip's right edge and at most cols cells.
  void Text(int row, int col, std::wstring_view text, attr_t attributes, int cols = 1 << 20) const {
    if (row < clip_.row || row >= clip_.row + clip_.rows) return;
    // Characters left of the clip are dropped one by one while col advances by their width. With a
    // clip starting at column 5, "abcdef" at column 3 loses "ab" and starts at 5. A two-cell
    // character across the edge is dropped whole, which leaves col one past the edge.
    while (col < clip_.col && !text.empty()) {
      col += CellWidth(text.front());
      text.remove_prefix(1);
    }
    const int room = std::min(cols, clip_.col + clip_.cols - col);
    if (room <= 0) return;
    const std::wstring shown(ClipToCells(text, room));
    if (shown.empty()) return;
    attrset(attributes);
    mvaddwstr(row, col, shown.c_str());
    // Curses merges the current attributes into characters added later, so without this reset the
    // next Glyph would inherit this text's look.
    attrset(A_NORMAL);
  }
  void Blank(int row, int col, int cols, attr_t attributes) const {
    // The test must come before the cast: a negative count would turn into a huge string length.
    // The spaces are really written, so reverse or underline shows across the whole run.
    if (cols > 0) Text(row, col, std::wstring(static_cast<std::size_t>(cols), L' '), attributes, cols);
  }
  void Glyph(int row, int col, chtype glyph, attr_t attributes) const {
    // The ACS_ glyphs passed in come from a table that curses fills when it starts, so they can be
    // used only while it is running.
    if (clip_.Contains(row, col)) mvaddch(row, col, glyph | attributes);
  }
  void Line(int row, int col, int cols, attr_t attributes) const {
    for (int c = col; c < col + cols; ++c) Glyph(row, c, ACS_HLINE, attributes);
  }
  void Column(int row, int col, int rows, attr_t attributes) const {
    for (int r = row; r < row + rows; ++r) Glyph(r, col, ACS_VLINE, attributes);
  }
  /// A box with an optional title in its top line.
  void Frame(const CellRect& box, std::wstring_view title, attr_t attributes, attr_t titleAttributes) const {
    // Two opposite borders need two cells each way; a flatter box, such as a group box one row
    // high, shows just its title.
    if (box.rows < 2 || box.cols < 2) {
      Text(box.row, box.col, title, titleAttributes, box.cols);
      return;
    }
    const int right = box.col + box.cols - 1, bottom = box.row + box.rows - 1;
    Glyph(box.row, box.col, ACS_ULCORNER, attributes);
    Line(box.row, box.col + 1, box.cols - 2, attributes);
    Glyph(box.row, right, ACS_URCORNER, attributes);
    Column(box.row + 1, box.col, box.rows - 2, attributes);
    Column(box.row + 1, right, box.rows - 2, attributes);
    Glyph(bottom, box.col, ACS_LLCORNER, attributes);
    Line(bottom, box.col + 1, box.cols - 2, attributes);
    Glyph(bottom, right, ACS_LRCORNER, attributes);
    // The title is cut to leave a corner and one line cell at both ends. In a box 20 wide it gets
    // 14 cells, and with its two spaces covers columns 2 to 17 of 0 to 19.
    if (!title.empty() && box.cols > 4) {
      const std::wstring shown = L" " + std::wstring(ClipToCells(title, box.cols - 6)) + L" ";
      Text(box.row, box.col + 2, shown, titleAttributes);
    }
  }

private:
  CellRect clip_;
};

// The base look of a control. Painters add bold, reverse or underline to it with OR, so a disabled
// control stays dim whatever else applies.
attr_t Enabled(const ControlSnapshot& control) { return control.enabled ? A_NORMAL : A_DIM; }

// One line for a one-line control: its middle row, as the platform centres such texts.
int MiddleRow(const CellRect& cells) { return cells.row + (cells.rows - 1) / 2; }

// Only the position moves, not the size. Row -1 is valid input: it is how the close box reaches
// the caption row just above the client area.
CellRect OnScreen(CellRect cells, const CellRect& client) {
  cells.row += client.row;
  cells.col += client.col;
  return cells;
}

void PaintLabel(const Canvas& canvas, int row, int col, int cols, const Label& label, attr_t attributes) {
  canvas.Text(row, col, label.text, attributes, cols);
  const std::size_t at = label.mnemonic;
  // The npos test must come first, since substr at npos throws. The width test keeps the
  // underlined character inside cols, which the second Text call does not limit: a mnemonic at
  // index 2 needs 3 cells, so in a label cut to 2 it is left out.
  if (at != std::wstring::npos && CellWidth(std::wstring_view(label.text).substr(0, at + 1)) <= cols)
    canvas.Text(row, col + CellWidth(std::wstring_view(label.text).substr(0, at)),
                std::wstring_view(label.text).substr(at, 1), attributes | A_UNDERLINE);
}

void PaintStatic(const Canvas& canvas, const ControlSnapshot& control, const CellRect& cells, bool unicode) {
  std::wstring text = ShowableOnTerminal(WideFromUtf8(control.text), unicode);
  // Only the parsed text is kept, so a static shows no underlined mnemonic. With SS_NOPREFIX the
  // text stays as it is, prefix characters included.
  if ((control.style & SS_NOPREFIX) == 0) text = ParseLabel(text).text;
  const std::vector<std::wstring> lines = WrapToCells(text, cells.cols);
  // The low style bits hold one type number, not separate flags, so they are masked and compared
  // whole.
  const DWORD align = control.style & SS_TYPEMASK;
  for (int i = 0; i < cells.rows && i < static_cast<int>(lines.size()); ++i) {
    const std::wstring& line = lines[static_cast<std::size_t>(i)];
    // With 20 cells and a line of 13, spare is 7: centred text starts 3 cells in, right-aligned
    // text 7. Types other than these two start at the left edge. Lines beyond the control's height
    // are not drawn.
    const int spare = std::max(0, cells.cols - CellWidth(line));
    const int col = cells.col + (align == SS_CENTER ? spare / 2 : align == SS_RIGHT ? spare : 0);
    canvas.Text(cells.row + i, col, line, Enabled(control), cells.cols);
  }
}

void PaintGroupBox(const Canvas& canvas, const ControlSnapshot& control, const CellRect& cells, bool unicode) {
  const Label label = ParseLabel(ShowableOnTerminal(WideFromUtf8(control.text), unicode));
  canvas.Frame(cells, label.text, Enabled(control), Enabled(control));
}

void PaintPushButton(const Canvas& canvas, const ControlSnapshot& control, const CellRect& cells, bool focused,
                     bool unicode) {
  const Label label = ParseLabel(ShowableOnTerminal(WideFromUtf8(control.text), unicode));
  attr_t attributes = Enabled(control);
  // The button type is a number within the mask; testing a single bit would also match other
  // types, such as automatic check boxes.
  if ((control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) attributes |= A_BOLD;
  if (focused) attributes |= A_REVERSE;
  const int row = MiddleRow(cells);
  // Below three cells there is no room for two brackets and a character between them, so the label
  // stands alone.
  if (cells.cols < 3) {
    PaintLabel(canvas, row, cells.col, cells.cols, label, attributes);
    return;
  }
  const int inner = cells.cols - 2;
  // For "OK" in 12 cells, inner is 10 and width 2, so the label starts 5 cells in. A label wider
  // than inner starts right after the bracket and is cut before the closing one.
  const int width = std::min(inner, CellWidth(label.text));
  canvas.Blank(row, cells.col, cells.cols, attributes);
  canvas.Text(row, cells.col, L"[", attributes);
  canvas.Text(row, cells.col + cells.cols - 1, L"]", attributes);
  PaintLabel(canvas, row, cells.col + 1 + (inner - width) / 2, inner, label, attributes);
}

void PaintCheckBox(const Canvas& canvas, const ControlSnapshot& control, const CellRect& cells, bool focused,
                   bool radio, bool unicode) {
  const Label label = ParseLabel(ShowableOnTerminal(WideFromUtf8(control.text), unicode));
  const bool checked = control.checked.value_or(false);
  const std::wstring mark = radio ? (checked ? L"(*) " : L"( ) ") : (checked ? L"[x] " : L"[ ] ");
  const int row = MiddleRow(cells);
  canvas.Text(row, cells.col, mark, Enabled(control), cells.cols);
  // The marks are plain ASCII, so their length is also their width: 4 cells. The label gets what
  // is left, and only the label is reversed for focus.
  const int markCells = static_cast<int>(mark.size());
  if (cells.cols > markCells)
    PaintLabel(canvas, row, cells.col + markCells, cells.cols - markCells, label,
               Enabled(control) | (focused ? A_REVERSE : A_NORMAL));
}

void PaintEdit(const Canvas& canvas, const ControlSnapshot& control, const CellRect& cells, const EditState* editing,
               bool unicode) {
  const int row = MiddleRow(cells);
  const attr_t field = Enabled(control) | A_UNDERLINE;
  canvas.Blank(row, cells.col, cells.cols, field);
  // Without an edit state the snapshot's text is shown from its start. The focused edit shows the
  // controller's working text instead, from its scroll position, which must not lie past the end
  // of the text or substr throws.
  if (editing == nullptr) {
    canvas.Text(row, cells.col, ShowableOnTerminal(WideFromUtf8(control.text), unicode), field, cells.cols);
    return;
  }
  const std::wstring shown = ShowableOnTerminal(std::wstring_view(editing->text).substr(editing->scroll), unicode);
  // A full selection reverses the text only; the rest of the field keeps its underlined blanks.
  canvas.Text(row, cells.col, shown, editing->allSelected ? field | A_REVERSE : field, cells.cols);
}

void PaintSpinner(const Canvas& canvas, const ControlSnapshot& control, const CellRect& cells) {
  const attr_t attributes = Enabled(control);
  // The arrows stand side by side where the width allows, else at the top and bottom of a single
  // column; one lone cell gets a plus-minus sign.
  if (cells.cols >= 2) {
    canvas.Glyph(MiddleRow(cells), cells.col, ACS_UARROW, attributes);
    canvas.Glyph(MiddleRow(cells), cells.col + 1, ACS_DARROW, attributes);
  } else if (cells.rows >= 2) {
    canvas.Glyph(cells.row, cells.col, ACS_UARROW, attributes);
    canvas.Glyph(cells.row + cells.rows - 1, cells.col, ACS_DARROW, attributes);
  } else {
    canvas.Glyph(cells.row, cells.col, ACS_PLMINUS, attributes);
  }
}

void PaintList(const Canvas& canvas, const DialogController& view, std::size_t index, const CellRect& cells,
               bool focused, bool unicode) {
  const ControlSnapshot& list = view.Shot().controls[index];
  const bool bar = view.ListHasBar(index);
  // The bar takes the last column, so lines are cut one cell earlier when it is shown.
  const int width = cells.cols - (bar ? 1 : 0);
  const int top = view.ListTop(index);
  const int count = static_cast<int>(list.lines.size());
  for (int r = 0; r < cells.rows; ++r) {
    const int line = top + r;
    attr_t attributes = Enabled(list);
    if (line == list.selection) attributes |= A_REVERSE | (focused ? A_BOLD : A_NORMAL);
    // The row is blanked before its text so that the highlight spans the full width, and so that
    // rows past the last line are empty and plain.
    canvas.Blank(cells.row + r, cells.col, width, line < count ? attributes : Enabled(list));
    if (line < count)
      canvas.Text(cells.row + r, cells.col,
                  ShowableOnTerminal(WideFromUtf8(list.lines[static_cast<std::size_t>(line)]), unicode), attributes, width);
  }
  if (!bar) return;
  const int col = cells.col + cells.cols - 1;
  canvas.Glyph(cells.row, col, ACS_UARROW, Enabled(list));
  canvas.Glyph(cells.row + cells.rows - 1, col, ACS_DARROW, Enabled(list));
  const int track = cells.rows - 2;
  for (int r = 0; r < track; ++r) canvas.Glyph(cells.row + 1 + r, col, ACS_CKBOARD, Enabled(list));
  if (track > 0) {
    // The largest scroll position, at least 1 so that the division below is valid. With 20 lines
    // in 8 rows it is 12 and the track has 6 cells: top 0 puts the thumb in cell 0, top 6 in cell
    // 2 and top 12 in cell 5, the last. A larger top would push it onto the arrow.
    const int most = std::max(1, count - cells.rows);
    canvas.Glyph(cells.row + 1 + top * (track - 1) / most, col, ' ', Enabled(list) | A_REVERSE);
  }
}

} // namespace

void PaintDialog(const DialogController& view, const DialogPlacement& placed, bool unicode) {
  erase();
  const DialogSnapshot& shot = view.Shot();
  const Canvas screen({0, 0, LINES, COLS});
  const std::wstring caption = ShowableOnTerminal(WideFromUtf8(shot.caption), unicode);
  const bool closeBox = (shot.style & WS_SYSMENU) != 0 && placed.client.cols >= 3;
  screen.Frame(placed.frame, L"", A_NORMAL, A_NORMAL);
  // The caption stands where the frame's title would, the close box at the right end.
  const int captionRoom = placed.frame.cols - 4 - (closeBox ? 4 : 0);
  // In a frame 40 wide with a close box the caption gets 32 cells, 34 with its spaces, in columns
  // 1 to 34. One line cell follows, then the close box in 36 to 38 and the corner in 39.
  if (captionRoom > 0)
    screen.Text(placed.frame.row, placed.frame.col + 1, L" " + std::wstring(ClipToCells(caption, captionRoom)) + L" ",
                A_BOLD);
  if (closeBox) {
    const CellRect box = OnScreen(CloseBoxCells(placed.client), placed.client);
    screen.Text(box.row, box.col, L"[X]", A_NORMAL);
  }
  // The status is laid over the bottom border, centred; the cut to four cells less than the frame
  // leaves room for its two spaces and both corners.
  if (!view.Status().empty() && placed.frame.cols > 4) {
    const std::wstring status =
        L" " + std::wstring(ClipToCells(ShowableOnTerminal(WideFromUtf8(view.Status()), unicode), placed.frame.cols - 4)) + L" ";
    screen.Text(placed.frame.row + placed.frame.rows - 1,
                placed.frame.col + (placed.frame.cols - CellWidth(status)) / 2, status, A_BOLD);
  }

  const Canvas client(placed.client);
  const auto& controls = shot.controls;
  // Group boxes first: the controls they frame are drawn over them.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const ControlSnapshot& control = controls[i];
      const ControlKind kind = KindOf(control);
      // Pass 0 takes group boxes alone and pass 1 the rest; within a pass, a later control covers
      // an earlier one where they overlap.
      if (!control.visible || (kind == ControlKind::GroupBox) != (pass == 0)) continue;
      const CellRect cells = OnScreen(view.Cells()[i], placed.client);
      // Focus is an index into the snapshot's controls, not a control id, and Cells runs parallel
      // to the same list. A negative focus matches no control.
      const bool focused = view.Focus() == static_cast<int>(i);
      switch (kind) {
      case ControlKind::Static: PaintStatic(client, control, cells, unicode); break;
      case ControlKind::GroupBox: PaintGroupBox(client, control, cells, unicode); break;
      case ControlKind::PushButton: PaintPushButton(client, control, cells, focused, unicode); break;
      case ControlKind::CheckBox: PaintCheckBox(client, control, cells, focused, false, unicode); break;
      case ControlKind::RadioButton: PaintCheckBox(client, control, cells, focused, true, unicode); break;
      case ControlKind::Edit: PaintEdit(client, control, cells, focused ? view.Editing() : nullptr, unicode); break;
      case ControlKind::ListBox: PaintList(client, view, i, cells, focused, unicode); break;
      case ControlKind::Spinner: PaintSpinner(client, control, cells); break;
      case ControlKind::Other:
        client.Text(cells.row, cells.col, ShowableOnTerminal(WideFromUtf8(control.text), unicode), Enabled(control), cells.cols);
        break;
      }
    }
  }

  // The cursor stands in the focused edit (at its caret) or list (at its selected line).
  int cursorRow = -1, cursorCol = -1;
  if (view.Focus() >= 0) {
    const auto index = static_cast<std::size_t>(view.Focus());
    const CellRect cells = OnScreen(view.Cells()[index], placed.client);
    // The caret's column is the width of the text between scroll and caret: with scroll 3, caret 7
    // and one-cell characters it is 4 cells into the field. The caret must not lie before scroll.
    if (const EditState* editing = view.Editing()) {
      cursorRow = MiddleRow(cells);
      cursorCol = cells.col +
                  CellWidth(std::wstring_view(editing->text).substr(editing->scroll, editing->caret - editing->scroll));
    } else if (KindOf(controls[index]) == ControlKind::ListBox) {
      const int selection = controls[index].selection;
      // The clamp keeps the cursor on the list when the selection is scrolled out of view, and
      // puts it on the first row when there is none (-1).
      cursorRow = cells.row + std::clamp(selection - view.ListTop(index), 0, cells.rows - 1);
      cursorCol = cells.col;
    }
  }
  // This comes after the drawing because each write moves the curses cursor. The starting value -1
  // is never inside the client area, so without a focused edit or list the cursor is hidden, as it
  // is for a caret beyond the client's edge.
  if (placed.client.Contains(cursorRow, cursorCol)) {
    curs_set(1);
    move(cursorRow, cursorCol);
  } else {
    curs_set(0);
  }
  refresh();
}

void PaintTooSmall(const std::string& caption, int rows, int cols, bool unicode) {
  erase();
  curs_set(0);
  // The rows and cols passed in are the size needed, frame included; COLS and LINES are the size
  // at hand. On a very small terminal the lines that do not fit are cut by the canvas.
  const std::wstring text = L"The dialog \"" + ShowableOnTerminal(WideFromUtf8(caption), unicode) + L"\" needs a terminal of " +
                            std::to_wstring(cols) + L" columns and " + std::to_wstring(rows) + L" rows; this one has " +
                            std::to_wstring(COLS) + L" columns and " + std::to_wstring(LINES) +
                            L" rows. Make it larger, or press Esc to cancel the dialog.";
  const Canvas screen({0, 0, LINES, COLS});
  const std::vector<std::wstring> lines = WrapToCells(text, COLS);
  for (std::size_t i = 0; i < lines.size(); ++i) screen.Text(static_cast<int>(i), 0, lines[i], A_NORMAL);
  refresh();
}

MessageBoxLayout LayOutMessageBox(const MessageBoxRecord& box, int rows, int cols, bool unicode) {
  MessageBoxLayout layout;
  layout.caption = ShowableOnTerminal(WideFromUtf8(box.caption), unicode);
  // Six cells go to the two borders and two margins of two: 80 columns give the full 60, 40
  // columns give 34. The lower bound keeps the wrap width positive.
  const int wrap = std::max(1, std::min(kMessageWidth, cols - 6));
  layout.lines = WrapToCells(ShowableOnTerminal(WideFromUtf8(box.text), unicode), wrap);
  const int button = CellWidth(kOk) + 6;
  // The caption is not wrapped, so a long one widens the box and can make it too large for the
  // terminal, which placed.fits then tells the caller.
  int width = std::max(button, CellWidth(layout.caption) + 4);
  for (const std::wstring& line : layout.lines) width = std::max(width, CellWidth(line));
  // Client area: a margin of two columns, a blank row above and below the text, the button row.
  const int clientCols = width + 4;
  const int clientRows = static_cast<int>(layout.lines.size()) + 3;
  layout.placed = PlaceFrame(clientRows, clientCols, rows, cols);
  const CellRect& client = layout.placed.client;
  // The button is in screen cells, ready for comparison with a click. Caption "Export" and text
  // "Done" give a client of 4 rows by 14; on 24 by 80 it starts at row 10, column 33, and the
  // 8-cell button at row 13, column 36.
  layout.button = {client.row + client.rows - 1, client.col + (client.cols - button) / 2, 1, button};
  return layout;
}

void PaintMessageBox(const MessageBoxLayout& layout, bool over) {
  const Canvas screen({0, 0, LINES, COLS});
  // Over a dialog only the frame's own cells are blanked: erase would also remove the dialog that
  // PaintDialog left around it.
  if (over) {
    const CellRect& f = layout.placed.frame;
    for (int row = f.row; row < f.row + f.rows; ++row) screen.Blank(row, f.col, f.cols, A_NORMAL);
  } else {
    erase();
  }
  curs_set(0);
  screen.Frame(layout.placed.frame, L"", A_NORMAL, A_NORMAL);
  screen.Text(layout.placed.frame.row, layout.placed.frame.col + 1, L" " + layout.caption + L" ", A_BOLD,
              layout.placed.frame.cols - 2);
  const Canvas client(layout.placed.client);
  // The offsets of one row and two columns are the margins that LayOutMessageBox counted in; a
  // change there must be made here too.
  for (std::size_t i = 0; i < layout.lines.size(); ++i)
    client.Text(layout.placed.client.row + 1 + static_cast<int>(i), layout.placed.client.col + 2, layout.lines[i],
                A_NORMAL);
  const CellRect& b = layout.button;
  client.Blank(b.row, b.col, b.cols, A_BOLD | A_REVERSE);
  client.Text(b.row, b.col, L"[", A_BOLD | A_REVERSE);
  client.Text(b.row, b.col + b.cols - 1, L"]", A_BOLD | A_REVERSE);
  client.Text(b.row, b.col + (b.cols - CellWidth(kOk)) / 2, kOk, A_BOLD | A_REVERSE);
  refresh();
}

} // namespace runtime::ui
