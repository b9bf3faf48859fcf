// The window functions of the module's Windows subset, over the runtime's windows. Each one
// checks its handles first and fails as the platform does for a handle that is not a window.
#include <cstring>

#include "host/sdk/Globals.h"
#include "runtime/ui/Dialog.h"
#include "runtime/ui/Win32Extra.h"
#include "runtime/ui/Window.h"

using runtime::ui::Deliver;
using runtime::ui::FindChild;
using runtime::ui::LookUp;

// Null both when the dialog is unknown and when none of its direct children has the id.
HWND GetDlgItem(HWND dialog, int id) {
  const runtime::ui::Window* control = FindChild(dialog, id);
  return control != nullptr ? control->handle : nullptr;
}

// The handler runs before this returns. A result of 0 can be the handler's own answer or mean that
// the handle is unknown.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Deliver(window, message, wParam, lParam);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  const runtime::ui::Window* control = FindChild(dialog, id);
  if (control == nullptr) return FALSE;
  // The answer is ignored: TRUE tells that the control exists, not that it took the check state.
  Deliver(control->handle, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  const runtime::ui::Window* control = FindChild(dialog, id);
  // A control that leaves BM_GETCHECK to the base class answers 0, which also reads as unchecked.
  return control != nullptr ? static_cast<UINT>(Deliver(control->handle, BM_GETCHECK, 0, 0)) : BST_UNCHECKED;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  const runtime::ui::Window* control = FindChild(dialog, id);
  if (control == nullptr) return FALSE;
  return static_cast<BOOL>(Deliver(control->handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
  if (text == nullptr || maxCount <= 0) return 0;
  const runtime::ui::Window* control = FindChild(dialog, id);
  if (control == nullptr) {
    // The caller gets an empty string rather than whatever the buffer held before.
    text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(
      Deliver(control->handle, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

BOOL EnableWindow(HWND window, BOOL enable) {
  runtime::ui::Window* target = LookUp(window);
  if (target == nullptr) return FALSE;
  // Read before the change, because the result is the previous state: disabling an enabled window
  // returns FALSE.
  const bool wasDisabled = !target->enabled;
  target->enabled = enable != FALSE;
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  const runtime::ui::Window* target = LookUp(window);
  return target != nullptr && target->enabled ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
  const runtime::ui::Window* target = LookUp(window);
  // The stored handle is looked up again, so a parent that is no longer registered counts as none.
  return target != nullptr && LookUp(target->parent) != nullptr ? target->parent : nullptr;
}

HWND SetFocus(HWND window) {
  // Null is allowed and clears the focus; an unknown handle leaves the focus where it was.
  if (window != nullptr && LookUp(window) == nullptr) return nullptr;
  return runtime::ui::MoveFocus(window);
}

BOOL CenterWindow(HWND child, HWND parent) {
  runtime::ui::Window* target = LookUp(child);
  const runtime::ui::Window* over = LookUp(parent);
  // A null parent means the screen, but a parent handle that matches no window is an error.
  if (target == nullptr || (parent != nullptr && over == nullptr)) return FALSE;
  const runtime::ui::Rect area = over != nullptr ? over->rect : runtime::ui::screenRect;
  // A window 300 wide on the 1280 wide screen gets x 490. One wider than the area starts left of
  // it: 1400 gives -60.
  target->rect.x = area.x + (area.width - target->rect.width) / 2;
  target->rect.y = area.y + (area.height - target->rect.height) / 2;
  // Only a Dialog carries this flag; another window just gets the new position.
  if (auto* dialog = dynamic_cast<runtime::ui::Dialog*>(target)) dialog->centred = true;
  return TRUE;
}
