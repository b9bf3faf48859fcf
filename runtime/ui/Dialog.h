#pragma once
// Modal dialogs built from templates. RunDialog creates the dialog and its controls, sends
// WM_INITDIALOG, gives the open dialog to the current operator and, once EndDialog was called,
// sends WM_DESTROY and frees the windows.
#include <cstdint>
#include <span>

#include "runtime/ui/Window.h"

namespace runtime::ui {

/// A dialog window: its procedure sees the messages first; what it leaves unhandled gets the
/// platform's default dialog handling.
class Dialog : public Window {
public:
  Dialog(DWORD style, DLGPROC proc) : Window("#32770", style), proc(proc) {}
  LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam) override;

  /// The command that Escape and the close box give: IDCANCEL, unless the dialog's Cancel
  /// button exists and is disabled, in which case nothing happens and false is returned.
  bool SendCancel();

  DLGPROC proc;
  bool ended = false;
  INT_PTR result = 0;
  /// Set once CenterWindow has placed the dialog.
  bool centred = false;
};

/// Runs a modal dialog from template bytes; the result is what EndDialog gave, or -1 when the
/// dialog could not be created (reported to the message sink) or was never ended.
///
/// When the operator returns with the dialog still open, the dialog gets what a click on its
/// close box gives (WM_CLOSE, then IDCANCEL); if it is still open after that, it ends with -1
/// and a DialogNotEnded problem is reported, so that a run never waits for a user.
INT_PTR RunDialog(std::span<const std::uint8_t> templateBytes, HWND parent, DLGPROC proc, LPARAM param);

/// Pixels of a length in dialog units, for the fixed 8-point dialog font of this runtime.
int HorizontalPixels(int dialogUnits);
int VerticalPixels(int dialogUnits);

} // namespace runtime::ui
