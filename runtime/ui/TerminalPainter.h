#pragma once
// Drawing on the terminal operator's screen during a turn: a dialog as its controller holds it,
// a message box, and the notice that the terminal is too small. Each call draws the whole screen
// and shows it.
//
// How controls look: a group box is a frame with its title in the top line; a static text is
// aligned and wrapped in its cells; a push button is "[ OK ]" across its width, the default one
// in bold; a check box is "[x] Label"; an edit is an underlined field; a spinner is its two arrows
// beside its edit; a list box shows its lines with the selected one in reverse video and a
// scroll bar when the lines do not fit. The focused control is in reverse video (the cursor
// stands in a focused edit or list), a disabled one is dim, a mnemonic letter is underlined.
#include <string>
#include <vector>

#include "runtime/ui/DialogController.h"
#include "runtime/ui/MessageSink.h"
#include "runtime/ui/TerminalLayout.h"

namespace runtime::ui {

/// Draws the dialog, framed with its caption (and close box) at placed, and the controller's
/// status in the bottom border; places the cursor.
void PaintDialog(const DialogController& view, const DialogPlacement& placed, bool unicode);

/// Tells that the dialog with caption needs rows by cols cells, more than the terminal has.
void PaintTooSmall(const std::string& caption, int rows, int cols, bool unicode);

/// Where a message box stands: its frame, its text's lines and its OK button (screen cells).
struct MessageBoxLayout {
  DialogPlacement placed;
  std::wstring caption;
  std::vector<std::wstring> lines;
  CellRect button;
};
/// Lays a message box out for a terminal of rows by cols: the text wrapped to at most 60 columns.
MessageBoxLayout LayOutMessageBox(const MessageBoxRecord& box, int rows, int cols, bool unicode);
/// Draws the box; over, when a dialog is on the screen, draws it over the dialog, which stays in
/// view around it, rather than on a cleared screen.
void PaintMessageBox(const MessageBoxLayout& layout, bool over = false);

} // namespace runtime::ui
