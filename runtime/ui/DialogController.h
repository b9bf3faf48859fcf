#pragma once
// What a person's keys and clicks do to an open dialog, as the platform's dialog manager and its
// controls handle them: the focus and the tab order (WS_TABSTOP), arrows in list boxes and in the
// edits of spinners, Space on check boxes and buttons, typing into edits, Enter (the default
// button), Escape (IDCANCEL), mnemonics (Alt and the '&' letter), clicks on controls and on the
// close box. Every change goes through OpenDialog, the hands every operator has, so the dialog
// procedure gets exactly the messages it gets from a scripted operator. There is no terminal in
// here: the terminal operator reads keys, hands them over and draws what this holds.
//
// Not modelled: radio groups and arrows within a WS_GROUP (arrows on buttons and check boxes
// move like Tab), double clicks, multiple selection, multi-line edits.
#include <cstddef>
#include <string>
#include <vector>

#include "runtime/ui/OpenDialog.h"
#include "runtime/ui/TerminalLayout.h"

namespace runtime::ui {

/// One key as the person pressed it.
struct KeyPress {
  enum class Kind {
    Character,
    Tab,
    BackTab,
    Enter,
    Escape,
    Up,
    Down,
    Left,
    Right,
    PageUp,
    PageDown,
    Home,
    End,
    Backspace,
    Delete,
  };
  Kind kind = Kind::Character;
  /// The character typed (Character only).
  wchar_t character = 0;
  /// Held with Alt or Meta (Character only): a mnemonic.
  bool alt = false;

  static KeyPress Of(Kind kind) { return {kind, 0, false}; }
  static KeyPress Char(wchar_t c, bool alt = false) { return {Kind::Character, c, alt}; }
};

/// What a control is, from its class and style, for drawing and for input.
enum class ControlKind { Static, GroupBox, PushButton, CheckBox, RadioButton, Edit, ListBox, Spinner, Other };
ControlKind KindOf(const ControlSnapshot& control);

/// The edit field with the focus, as the person is changing it.
struct EditState {
  std::wstring text;
  std::size_t caret = 0;
  /// The first character the field shows: the view follows the caret.
  std::size_t scroll = 0;
  /// The whole text is selected, as when the focus arrives by key: a typed character replaces it.
  bool allSelected = false;
  /// Typed into a spinner's edit and not yet given to the spinner; that happens on Enter, when
  /// the focus leaves the field, and before an arrow moves the spinner.
  bool pending = false;
};

class DialogController {
public:
  /// Takes the focus where the dialog put it, else to the first tab stop.
  explicit DialogController(OpenDialog& dialog);

  void Press(const KeyPress& key);
  /// A click on a cell relative to the client area; row -1 is the caption row.
  void Click(int row, int col);
  /// The mouse wheel over a cell: a list under it scrolls by lines (positive: down).
  void Wheel(int row, int col, int lines);

  /// The dialog as it is after the last key or click (also once it has ended).
  const DialogSnapshot& Shot() const { return shot_; }
  /// The cells of each control of Shot(), in the same order.
  const std::vector<CellRect>& Cells() const { return cells_; }
  CellRect Client() const { return client_; }
  /// The index in Shot().controls of the control with the focus, or -1.
  int Focus() const { return focus_; }
  /// The focused edit's state; null when the focus is not on an edit.
  const EditState* Editing() const;
  /// The first line that the list box at index shows.
  int ListTop(std::size_t index) const;
  /// Whether the list box at index shows a scroll bar in its last column.
  bool ListHasBar(std::size_t index) const;
  /// Why the last key or click did nothing; empty when it went through.
  const std::string& Status() const { return status_; }
  bool Ended() const { return dialog_.Ended(); }

private:
  struct ListView {
    int top = 0;
    int seenSelection = -2;
  };

  void Refresh();
  bool CanTakeFocus(int index) const;
  bool IsTabStop(int index) const;
  void MoveFocusBy(int direction);
  void FocusOn(int index, bool selectAll);
  bool Commit();
  void Act(const ActionResult& result);
  void KeyInList(const KeyPress& key);
  void KeyInEdit(const KeyPress& key);
  void EditChanged();
  void StepSpinner(int spinnerIndex, double steps);
  bool Mnemonic(wchar_t c);
  int LinkedSpinner(int editIndex) const;
  int HitControl(int row, int col) const;
  void KeepCaretVisible();
  void KeepSelectionVisible(std::size_t index, bool force);

  OpenDialog& dialog_;
  DialogSnapshot shot_;
  std::vector<CellRect> cells_;
  CellRect client_;
  std::vector<ListView> lists_;
  int focus_ = -1;
  EditState edit_;
  std::string status_;
};

} // namespace runtime::ui
