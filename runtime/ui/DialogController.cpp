/*
 * Turns keys, clicks and wheel turns into actions on an open dialog, and keeps what the terminal
 * view needs besides: the focus, the edit being typed in and the scroll position of lists.
 * Controls are read from the snapshot shot_, whose indexes also serve cells_ and lists_. An action
 * goes through Act, which takes a new snapshot in Refresh and fits focus, text and scrolling to
 * it. Text typed for a spinner is held back in edit_ until Commit sends it, so code that moves the
 * focus or steps a spinner commits first.
 */
#include "runtime/ui/DialogController.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "runtime/ui/TerminalText.h"
#include "runtime/ui/Win32Extra.h"

namespace runtime::ui {
namespace {

using Kind = KeyPress::Kind;

bool SameClass(const ControlSnapshot& control, const char* name) { return control.className == name; }

// Lines a Page key moves a list by: a page less one line, as list boxes do.
int PageOf(const CellRect& cells) { return std::max(1, cells.rows - 1); }

} // namespace

ControlKind KindOf(const ControlSnapshot& control) {
  if (SameClass(control, "Static")) return ControlKind::Static;
  if (SameClass(control, "Edit") || SameClass(control, "CustEdit")) return ControlKind::Edit;
  if (SameClass(control, "ListBox")) return ControlKind::ListBox;
  if (SameClass(control, "SpinnerControl")) return ControlKind::Spinner;
  if (!SameClass(control, "Button")) return ControlKind::Other;
  switch (control.style & BS_TYPEMASK) {
  case BS_GROUPBOX: return ControlKind::GroupBox;
  case BS_CHECKBOX:
  case BS_AUTOCHECKBOX:
  case BS_3STATE:
  case BS_AUTO3STATE: return ControlKind::CheckBox;
  case BS_RADIOBUTTON:
  case BS_AUTORADIOBUTTON: return ControlKind::RadioButton;
  // Button types not listed above count as push buttons, so they can take the focus and be
  // clicked.
  default: return ControlKind::PushButton;
  }
}

DialogController::DialogController(OpenDialog& dialog) : dialog_(dialog) {
  Refresh();
  int proposed = -1;
  // Id 0 is passed over as naming no control. If several controls share the id, the last one that
  // can take the focus is chosen.
  if (shot_.focusId && *shot_.focusId != 0) {
    for (std::size_t i = 0; i < shot_.controls.size(); ++i)
      if (shot_.controls[i].id == *shot_.focusId && CanTakeFocus(static_cast<int>(i))) proposed = static_cast<int>(i);
  }
  if (proposed >= 0) {
    FocusOn(proposed, true);
  } else {
    MoveFocusBy(1);
  }
}

// Null unless the focus is on an edit; edit_ has a meaning only while this gives a pointer.
const EditState* DialogController::Editing() const {
  return focus_ >= 0 && KindOf(shot_.controls[static_cast<std::size_t>(focus_)]) == ControlKind::Edit ? &edit_
                                                                                                      : nullptr;
}

int DialogController::ListTop(std::size_t index) const { return index < lists_.size() ? lists_[index].top : 0; }

bool DialogController::ListHasBar(std::size_t index) const {
  const ControlSnapshot& list = shot_.controls[index];
  // The bar takes the list's last column, so it needs lines that do not fit and a second column
  // for the text.
  return (list.style & WS_VSCROLL) != 0 && static_cast<int>(list.lines.size()) > cells_[index].rows &&
         cells_[index].cols > 1;
}

// Replaces the snapshot, so references into the old shot_ are invalid afterwards; callers that act
// copy ids or look controls up again by index.
void DialogController::Refresh() {
  shot_ = dialog_.Snapshot();
  client_ = ClientCells(shot_);
  cells_.clear();
  for (const ControlSnapshot& control : shot_.controls) cells_.push_back(ControlCells(control));
  // resize keeps the existing entries, and with them the scroll positions from before.
  lists_.resize(shot_.controls.size());
  for (std::size_t i = 0; i < shot_.controls.size(); ++i)
    if (KindOf(shot_.controls[i]) == ControlKind::ListBox) KeepSelectionVisible(i, false);
  if (dialog_.Ended()) return;
  // The dialog procedure may have disabled or hidden the focused control.
  if (focus_ >= 0 && !CanTakeFocus(focus_)) {
    // Dropped first, because MoveFocusBy leads to FocusOn and its Commit, which would otherwise
    // send the text to a control that can no longer be used and enter Refresh again.
    edit_.pending = false;
    MoveFocusBy(1);
  }
  // A pending text is not yet known to the dialog, so the snapshot's older text must not overwrite
  // it.
  if (const EditState* editing = Editing(); editing != nullptr && !editing->pending) {
    const std::wstring shown = WideFromUtf8(shot_.controls[static_cast<std::size_t>(focus_)].text);
    if (shown != edit_.text) {
      edit_.text = shown;
      // The dialog may have shortened the text, so the caret is pulled back inside it.
      edit_.caret = std::min(edit_.caret, edit_.text.size());
      if (edit_.allSelected) edit_.caret = edit_.text.size();
    }
    KeepCaretVisible();
  }
}

bool DialogController::CanTakeFocus(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= shot_.controls.size()) return false;
  const ControlSnapshot& control = shot_.controls[static_cast<std::size_t>(index)];
  if (!control.enabled || !control.visible) return false;
  switch (KindOf(control)) {
  case ControlKind::PushButton:
  case ControlKind::CheckBox:
  case ControlKind::RadioButton:
  case ControlKind::Edit:
  case ControlKind::ListBox: return true;
  // Spinners end up here too: they are worked with the mouse or through the keys of their linked
  // edit.
  default: return false;
  }
}

// A control without WS_TABSTOP is passed over by Tab but can still get the focus by a click or a
// mnemonic.
bool DialogController::IsTabStop(int index) const {
  return CanTakeFocus(index) && (shot_.controls[static_cast<std::size_t>(index)].style & WS_TABSTOP) != 0;
}

void DialogController::MoveFocusBy(int direction) {
  const int count = static_cast<int>(shot_.controls.size());
  if (count == 0) return;
  int at = focus_;
  // count steps go round once and end at the focused control itself, so a sole tab stop keeps the
  // focus.
  for (int step = 0; step < count; ++step) {
    // Without a focus the search starts at the first or the last control. Adding count keeps the
    // remainder from going negative: back from 0 among 5 controls gives (0 - 1 + 5) % 5 = 4.
    at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
    if (IsTabStop(at)) {
      FocusOn(at, true);
      return;
    }
  }
  // With no tab stop found, the focus stays on a control that can still hold it and is given up
  // otherwise.
  if (!CanTakeFocus(focus_)) focus_ = -1;
}

void DialogController::FocusOn(int index, bool selectAll) {
  if (index == focus_) return; // what is typed there stays
  // A refused text goes back to the spinner's value; the focus moves on all the same.
  (void)Commit();
  // Changed only after Commit, which takes the receiver of the typed text from focus_.
  focus_ = index;
  edit_ = EditState{};
  if (Editing() != nullptr) {
    edit_.text = WideFromUtf8(shot_.controls[static_cast<std::size_t>(index)].text);
    edit_.caret = edit_.text.size();
    // With the whole text selected, the next character typed replaces it. A click in an edit
    // passes false, because it places the caret.
    edit_.allSelected = selectAll && !edit_.text.empty();
    KeepCaretVisible();
  }
}

// True when nothing was held back or the dialog took the text; false makes Enter, the close box
// and spinner steps stop.
bool DialogController::Commit() {
  if (Editing() == nullptr || !edit_.pending) return true;
  // Cleared before Refresh runs, which leaves the field's text alone while it is pending.
  edit_.pending = false;
  const ControlSnapshot& field = shot_.controls[static_cast<std::size_t>(focus_)];
  const std::string typed = Utf8FromWide(edit_.text);
  const ActionResult done = dialog_.Type(field.id, typed);
  if (!done) {
    status_ = "\"" + typed + "\" is not a number; the field is back at its value";
    edit_.text.clear(); // Refresh shows the spinner's value again
  }
  Refresh();
  return done.ok();
}

// The action has already run when its result arrives here. The snapshot is renewed after a failure
// as well, so the view shows the dialog's present state.
void DialogController::Act(const ActionResult& result) {
  if (!result) status_ = result.error().message;
  Refresh();
}

void DialogController::Press(const KeyPress& key) {
  status_.clear();
  if (dialog_.Ended()) return;
  const ControlKind kind = focus_ >= 0 ? KindOf(shot_.controls[static_cast<std::size_t>(focus_)]) : ControlKind::Other;
  const int focusId = focus_ >= 0 ? shot_.controls[static_cast<std::size_t>(focus_)].id : 0;
  switch (key.kind) {
  // Escape does not commit, so text held back for a spinner is not sent.
  case Kind::Escape: Act(dialog_.PressEscape()); return;
  case Kind::Tab: MoveFocusBy(1); return;
  case Kind::BackTab: MoveFocusBy(-1); return;
  case Kind::Enter:
    // A focused push button is the one Enter presses; elsewhere the default button.
    if (kind == ControlKind::PushButton) {
      // No Commit is needed: FocusOn sent any held-back text when the focus left the edit.
      Act(dialog_.Click(focusId));
    } else if (Commit()) {
      // Reached only once the held-back text was accepted, so a mistyped number does not press the
      // default button.
      Act(dialog_.PressEnter());
    }
    return;
  default: break;
  }
  // Alt makes a letter a mnemonic even in an edit or a list, where a plain letter is input.
  if (key.kind == Kind::Character && key.alt) {
    if (!Mnemonic(key.character)) status_ = "no control has that letter";
    return;
  }
  switch (kind) {
  case ControlKind::ListBox: KeyInList(key); return;
  case ControlKind::Edit: KeyInEdit(key); return;
  case ControlKind::PushButton:
  case ControlKind::CheckBox:
  case ControlKind::RadioButton:
    if (key.kind == Kind::Character && key.character == L' ') {
      Act(dialog_.Click(focusId));
    } else if (key.kind == Kind::Down || key.kind == Kind::Right) {
      // Arrow keys have no use inside a button, so they walk the tab stops.
      MoveFocusBy(1);
    } else if (key.kind == Kind::Up || key.kind == Kind::Left) {
      MoveFocusBy(-1);
    } else if (key.kind == Kind::Character) {
      // Outside an edit or a list a plain letter is a mnemonic, as on the platform.
      (void)Mnemonic(key.character);
    }
    return;
  default:
    if (key.kind == Kind::Character) (void)Mnemonic(key.character);
    return;
  }
}

void DialogController::KeyInList(const KeyPress& key) {
  const auto index = static_cast<std::size_t>(focus_);
  const ControlSnapshot& list = shot_.controls[index];
  const int count = static_cast<int>(list.lines.size());
  // An empty list would make the remainder below divide by zero and give the clamp an upper bound
  // under its lower one.
  if (count == 0) return;
  const int selection = list.selection;
  int wanted = selection;
  switch (key.kind) {
  case Kind::Up: wanted = selection < 0 ? 0 : selection - 1; break;
  case Kind::Down: wanted = selection < 0 ? 0 : selection + 1; break;
  case Kind::PageUp: wanted = selection - PageOf(cells_[index]); break;
  case Kind::PageDown: wanted = selection < 0 ? 0 : selection + PageOf(cells_[index]); break;
  case Kind::Home: wanted = 0; break;
  case Kind::End: wanted = count - 1; break;
  case Kind::Character: {
    // The next line after the selection that starts with the letter, wrapping round.
    const wint_t letter = std::towlower(static_cast<wint_t>(key.character));
    for (int step = 1; step <= count; ++step) {
      const int at = ((selection < 0 ? -1 : selection) + step) % count;
      const std::wstring line = WideFromUtf8(list.lines[static_cast<std::size_t>(at)]);
      if (!line.empty() && std::towlower(static_cast<wint_t>(line[0])) == letter) {
        wanted = at;
        break;
      }
    }
    break;
  }
  default: return;
  }
  // Up on the first line and Down on the last come back to the selection here, and no action is
  // sent.
  wanted = std::clamp(wanted, 0, count - 1);
  if (wanted != selection) Act(dialog_.SelectLine(list.id, wanted));
  // Forced, so that a key brings back a selection that the wheel scrolled out of view. It takes
  // index because list refers into the snapshot that Act replaced.
  KeepSelectionVisible(index, true);
}

void DialogController::KeyInEdit(const KeyPress& key) {
  const int spinner = LinkedSpinner(focus_);
  std::wstring& text = edit_.text;
  // A selection covers the whole text or nothing. The result tells Backspace and Delete whether
  // removing it was already their work.
  const auto replaceSelection = [this, &text] {
    if (!edit_.allSelected) return false;
    text.clear();
    edit_.caret = 0;
    edit_.allSelected = false;
    return true;
  };
  switch (key.kind) {
  case Kind::Character: {
    const std::wstring before = text;
    const std::size_t caretBefore = edit_.caret;
    replaceSelection();
    text.insert(edit_.caret, 1, key.character);
    ++edit_.caret;
    const ControlSnapshot& field = shot_.controls[static_cast<std::size_t>(focus_)];
    // The limit is compared with UTF-8 bytes, not characters: at a limit of 4, "caf" takes "e" but
    // not "é", which would make 5 bytes.
    if (Utf8FromWide(text).size() > field.limit) {
      text = before;
      edit_.caret = caretBefore;
      status_ = "the field is full";
      return;
    }
    EditChanged();
    return;
  }
  case Kind::Backspace:
    if (!replaceSelection()) {
      // With nothing to erase the dialog is not told of a change.
      if (edit_.caret == 0) return;
      text.erase(--edit_.caret, 1);
    }
    EditChanged();
    return;
  case Kind::Delete:
    if (!replaceSelection()) {
      if (edit_.caret >= text.size()) return;
      text.erase(edit_.caret, 1);
    }
    EditChanged();
    return;
  case Kind::Left:
    // While the text is selected the key only drops the selection, and the caret stays.
    if (edit_.caret > 0 && !edit_.allSelected) --edit_.caret;
    edit_.allSelected = false;
    break;
  case Kind::Right:
    if (edit_.caret < text.size() && !edit_.allSelected) ++edit_.caret;
    edit_.allSelected = false;
    break;
  case Kind::Home:
    edit_.caret = 0;
    edit_.allSelected = false;
    break;
  case Kind::End:
    edit_.caret = text.size();
    edit_.allSelected = false;
    break;
  case Kind::Up:
  case Kind::Down:
  case Kind::PageUp:
  case Kind::PageDown:
    if (spinner >= 0) {
      // Arrow keys go one step and page keys ten. In an edit without a spinner these keys do
      // nothing.
      const double steps = key.kind == Kind::Up ? 1 : key.kind == Kind::Down ? -1 : key.kind == Kind::PageUp ? 10 : -10;
      StepSpinner(spinner, steps);
    }
    return;
  default: return;
  }
  // Only the four caret keys get here; after a change of the text EditChanged does this.
  KeepCaretVisible();
}

void DialogController::EditChanged() {
  if (LinkedSpinner(focus_) >= 0) {
    // A spinner takes whole numbers only; it gets the text once the person is done with it.
    edit_.pending = true;
    KeepCaretVisible();
    return;
  }
  const ControlSnapshot& field = shot_.controls[static_cast<std::size_t>(focus_)];
  // A plain edit passes the change on at once. The dialog's reaction can alter the text or the
  // focus, so the caret is brought into view after it.
  Act(dialog_.Type(field.id, Utf8FromWide(edit_.text)));
  KeepCaretVisible();
}

void DialogController::StepSpinner(int spinnerIndex, double steps) {
  // A typed number goes in first, so that the step starts from it; a refused one cancels the step.
  if (!Commit()) return;
  // Looked up after Commit, which can replace the snapshot this reference points into.
  const ControlSnapshot& control = shot_.controls[static_cast<std::size_t>(spinnerIndex)];
  if (!control.spinner) return;
  const SpinnerState& state = *control.spinner;
  double step = state.scale > 0 ? state.scale : 1.0;
  // Whole-number spinners need a whole step of at least 1: a scale of 0.1 rounds to 0 and becomes
  // 1, a scale of 2.6 becomes 3.
  if (state.integer) step = std::max(1.0, std::round(step));
  // The spinner clamps the value; at a limit it stays there and still tells the dialog.
  Act(dialog_.MoveSpinner(control.id, state.value + steps * step));
  // The new number can be longer or shorter than the old one, so the caret is put behind it.
  if (Editing() != nullptr) {
    edit_.allSelected = false;
    edit_.caret = edit_.text.size();
    KeepCaretVisible();
  }
}

bool DialogController::Mnemonic(wchar_t c) {
  const wint_t letter = std::towlower(static_cast<wint_t>(c));
  for (std::size_t i = 0; i < shot_.controls.size(); ++i) {
    const ControlSnapshot& control = shot_.controls[i];
    const ControlKind kind = KindOf(control);
    const bool takesMnemonic = kind == ControlKind::PushButton || kind == ControlKind::CheckBox ||
                               kind == ControlKind::RadioButton || kind == ControlKind::Static;
    if (!takesMnemonic || !control.visible || !control.enabled) continue;
    // With SS_NOPREFIX an ampersand is plain text, so the label has no letter.
    if (kind == ControlKind::Static && (control.style & SS_NOPREFIX) != 0) continue;
    const Label label = ParseLabel(WideFromUtf8(control.text));
    if (label.mnemonic == std::wstring::npos ||
        std::towlower(static_cast<wint_t>(label.text[label.mnemonic])) != letter)
      continue;
    const int index = static_cast<int>(i);
    // Copied because FocusOn can replace the snapshot that control refers into.
    const int id = control.id;
    if (kind == ControlKind::Static) {
      // A static text's letter leads to the control after it.
      for (int next = index + 1; next < static_cast<int>(shot_.controls.size()); ++next)
        if (CanTakeFocus(next)) {
          FocusOn(next, true);
          return true;
        }
      return false;
    }
    // The focus moves before the click, so text held back in an edit reaches the dialog before the
    // button acts on it.
    FocusOn(index, true);
    Act(dialog_.Click(id));
    return true;
  }
  return false;
}

// The link is stored in the spinner as the edit's id, so the spinners are searched for it. The
// result is an index into shot_.controls, or -1 for no focus or no link.
int DialogController::LinkedSpinner(int editIndex) const {
  if (editIndex < 0) return -1;
  const int editId = shot_.controls[static_cast<std::size_t>(editIndex)].id;
  for (std::size_t i = 0; i < shot_.controls.size(); ++i) {
    const auto& spinner = shot_.controls[i].spinner;
    if (spinner && spinner->editId && *spinner->editId == editId) return static_cast<int>(i);
  }
  return -1;
}

int DialogController::HitControl(int row, int col) const {
  // Group boxes lie under the controls they frame: they are hit last, and never act.
  for (std::size_t i = 0; i < shot_.controls.size(); ++i) {
    const ControlSnapshot& control = shot_.controls[i];
    if (control.visible && KindOf(control) != ControlKind::GroupBox && cells_[i].Contains(row, col))
      return static_cast<int>(i);
  }
  // Also the answer for a cell that only a group box covers. Where other controls overlap, the one
  // earlier in the snapshot was returned above.
  return -1;
}

void DialogController::Click(int row, int col) {
  status_.clear();
  if (dialog_.Ended()) return;
  // Rows count from the client area, so -1 is the line above it, which holds the close box.
  if (row == -1) {
    if ((shot_.style & WS_SYSMENU) != 0 && CloseBoxCells(client_).Contains(row, col)) {
      // A refused number keeps the dialog open, with the reason in the status text.
      if (Commit()) Act(dialog_.CloseBox());
    }
    return;
  }
  const int hit = HitControl(row, col);
  if (hit < 0) return;
  const auto index = static_cast<std::size_t>(hit);
  // Copies: focusing and acting take a new snapshot.
  const int id = shot_.controls[index].id;
  const CellRect cells = cells_[index];
  if (!shot_.controls[index].enabled) return;
  switch (KindOf(shot_.controls[index])) {
  case ControlKind::PushButton:
  case ControlKind::CheckBox:
  case ControlKind::RadioButton:
    FocusOn(hit, true);
    Act(dialog_.Click(id));
    return;
  case ControlKind::ListBox: {
    FocusOn(hit, true);
    if (ListHasBar(index) && col == cells.col + cells.cols - 1) {
      const int page = PageOf(cells);
      const int offset = row - cells.row;
      // The end cells move a line and the halves between them a page: in 8 rows, offset 0 gives
      // -1, offsets 1 to 3 give -7, 4 to 6 give 7 and 7 gives 1.
      const int delta = offset == 0 ? -1 : offset == cells.rows - 1 ? 1 : offset < cells.rows / 2 ? -page : page;
      Wheel(row, col, delta);
      return;
    }
    const int line = lists_[index].top + (row - cells.row);
    const ControlSnapshot& list = shot_.controls[index];
    // A click on an empty row below the last line selects nothing.
    if (line < static_cast<int>(list.lines.size()) && line != list.selection) Act(dialog_.SelectLine(id, line));
    return;
  }
  case ControlKind::Edit: {
    FocusOn(hit, false);
    // The caret goes to the character clicked, or after the text.
    int cellsToClick = col - cells.col;
    // Counting starts at the first visible character: with scroll 3 and characters one cell wide,
    // a click two cells in puts the caret at 5.
    std::size_t at = edit_.scroll;
    while (at < edit_.text.size() && cellsToClick >= CellWidth(edit_.text[at]))
      cellsToClick -= CellWidth(edit_.text[at++]);
    edit_.caret = at;
    KeepCaretVisible();
    return;
  }
  case ControlKind::Spinner: {
    // In two or more columns the first one is the up arrow. In a single column the upper half is
    // up, and a single cell can only step up.
    const bool up = cells.cols >= 2 ? col == cells.col : cells.rows < 2 || row - cells.row < cells.rows / 2;
    StepSpinner(hit, up ? 1 : -1);
    return;
  }
  default: return;
  }
}

// Scrolls the list under the pointer, whether or not it has the focus; the selection and the
// dialog are not touched.
void DialogController::Wheel(int row, int col, int lines) {
  for (std::size_t i = 0; i < shot_.controls.size(); ++i) {
    if (KindOf(shot_.controls[i]) != ControlKind::ListBox || !cells_[i].Contains(row, col)) continue;
    // The last top that still fills the list: 20 lines in 8 rows give 12, and 0 when all lines
    // fit.
    const int most = std::max(0, static_cast<int>(shot_.controls[i].lines.size()) - cells_[i].rows);
    lists_[i].top = std::clamp(lists_[i].top + lines, 0, most);
    return;
  }
}

void DialogController::KeepCaretVisible() {
  if (Editing() == nullptr) return;
  const int width = std::max(1, cells_[static_cast<std::size_t>(focus_)].cols);
  edit_.caret = std::min(edit_.caret, edit_.text.size());
  // A caret left of the view pulls the view back to it; one beyond the right edge moves it on in
  // the loop. With width 5, scroll 0 and the caret at 7, scroll ends at 3, as 7 - 3 + 1 = 5 cells
  // fit.
  if (edit_.scroll > edit_.caret) edit_.scroll = edit_.caret;
  // The caret takes a cell of its own after the last character.
  while (edit_.scroll < edit_.caret &&
         CellWidth(std::wstring_view(edit_.text).substr(edit_.scroll, edit_.caret - edit_.scroll)) + 1 > width)
    ++edit_.scroll;
}

void DialogController::KeepSelectionVisible(std::size_t index, bool force) {
  ListView& view = lists_[index];
  const ControlSnapshot& list = shot_.controls[index];
  const int rows = cells_[index].rows;
  const int most = std::max(0, static_cast<int>(list.lines.size()) - rows);
  // Only a new selection scrolls the list; a list scrolled by the wheel stays where it was put.
  if ((force || list.selection != view.seenSelection) && list.selection >= 0) {
    if (list.selection < view.top) view.top = list.selection;
    if (list.selection >= view.top + rows) view.top = list.selection - rows + 1;
  }
  // Noted even if nothing scrolled, so that the next unforced call reacts only to a change.
  view.seenSelection = list.selection;
  // Clamped last, since the list may have lost lines since top was set.
  view.top = std::clamp(view.top, 0, most);
}

} // namespace runtime::ui
