#pragma once
// What a user can see of an open dialog and do to it, for operators.
//
// Every action goes through the control's own handling and the dialog procedure as the user's
// input would, and refuses what a user could not do: a disabled or hidden control, a missing
// control, a control of the wrong kind, a dialog that has already ended. A refusal names the
// control so that a caller can tell the user which one it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "runtime/ui/Window.h"

namespace runtime::ui {

class Dialog;

/// Why an action was refused or a look found nothing; controlId 0 when it concerns the dialog.
struct ActionError {
  int controlId = 0;
  std::string message;
};

/// An action's outcome: nothing on success.
struct Done {};
using ActionResult = base::Result<Done, ActionError>;
/// A look at one control.
template <class T>
using Look = base::Result<T, ActionError>;

/// What a spinner shows.
struct SpinnerState {
  double value = 0;
  double minimum = 0;
  double maximum = 0;
  /// The change per step of the mouse.
  float scale = 1.0f;
  bool integer = true;
  /// The id of the linked edit, if any.
  std::optional<int> editId;
};

/// One control as it is at the moment of a snapshot.
struct ControlSnapshot {
  int id = 0;
  std::string className;
  std::string text;
  DWORD style = 0;
  bool enabled = true;
  bool visible = true;
  Rect rect;
  /// Check boxes only.
  std::optional<bool> checked;
  /// List boxes only.
  std::vector<std::string> lines;
  int selection = -1;
  /// Edits only.
  std::size_t limit = 0;
  /// Spinners only.
  std::optional<SpinnerState> spinner;
};

/// The whole dialog as it is at the moment of a snapshot.
struct DialogSnapshot {
  std::string caption;
  DWORD style = 0;
  Rect rect;
  bool centred = false;
  /// The id of the control with the focus; 0 when the dialog itself has it, nullopt for neither.
  std::optional<int> focusId;
  std::vector<ControlSnapshot> controls;

  /// The first control with the id, or null.
  const ControlSnapshot* Find(int id) const;
};

/// The user's view of and hands on one open dialog. Valid while the operator's turn lasts.
class OpenDialog {
public:
  explicit OpenDialog(HWND dialog) : dialog_(dialog) {}

  HWND Handle() const { return dialog_; }
  /// True once EndDialog was called; actions are refused from then on.
  bool Ended() const;
  /// What EndDialog gave, once Ended().
  INT_PTR EndResult() const;
  std::string Caption() const;
  DialogSnapshot Snapshot() const;

  /// Clicks a push button or a check box (an automatic check box changes state first).
  ActionResult Click(int id);
  /// Clicks a check box only if its state differs from checked.
  ActionResult SetCheck(int id, bool checked);
  /// Selects a list line by index (LB_SETCURSEL), then tells the dialog (LBN_SELCHANGE).
  ActionResult SelectLine(int id, int index);
  /// Selects the first list line equal to text.
  ActionResult SelectLine(int id, std::string_view text);
  /// Replaces an edit's text as typing would: cut at the edit's limit, then EN_CHANGE. An edit
  /// linked to a spinner passes a number on to the spinner and refuses anything else.
  ActionResult Type(int id, std::string_view text);
  /// Moves a spinner to value, clamped to its limits; the linked edit follows and the dialog gets
  /// CC_SPINNER_CHANGE with the spinner's id.
  ActionResult MoveSpinner(int id, double value);
  /// The default push button's command (IDOK when there is none).
  ActionResult PressEnter();
  /// IDCANCEL.
  ActionResult PressEscape();
  /// WM_CLOSE, which the default handling turns into IDCANCEL; needs a system menu.
  ActionResult CloseBox();

  Look<std::vector<std::string>> Lines(int id) const;
  Look<int> Selection(int id) const;
  Look<bool> Checked(int id) const;
  Look<std::string> Text(int id) const;
  Look<SpinnerState> ReadSpinner(int id) const;
  Look<bool> Enabled(int id) const;

private:
  Dialog* Live() const;
  Look<Window*> Find(int id) const;
  template <class T>
  Look<T*> FindAs(int id, const char* kind) const;
  template <class T>
  Look<T*> Usable(int id, const char* kind) const;

  HWND dialog_;
};

} // namespace runtime::ui
