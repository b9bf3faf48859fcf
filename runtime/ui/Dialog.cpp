/*
 * Runs modal dialogs from start to finish within one call. DialogBoxParamA finds the template
 * bytes by number and passes them to RunDialog, which builds the windows, sends the opening
 * message, lets the current operator work and then tears everything down. EndDialog only sets the
 * ended flag and the result in the Dialog; RunDialog tests that flag between stages to decide
 * whether the next one is needed. Failures before the dialog exists are reported to the message
 * sink and give -1.
 */
#include "runtime/ui/Dialog.h"

#include <cstdlib>
#include <string>

#include "runtime/module/Resources.h"
#include "runtime/ui/ControlClasses.h"
#include "runtime/ui/DialogTemplate.h"
#include "runtime/ui/MessageSink.h"
#include "runtime/ui/Operator.h"
#include "runtime/ui/Spinner.h"
#include "runtime/ui/Win32Extra.h"

namespace runtime::ui {

// The 8-point dialog font's average character is 6 by 13 pixels; a dialog unit is a quarter of
// its width and an eighth of its height.
int HorizontalPixels(int dialogUnits) { return dialogUnits * 6 / 4; }
// Multiplies before dividing so that the fraction is lost only once: 14 units give 182 / 8 = 22
// pixels, whereas 13 / 8 first would give 14.
int VerticalPixels(int dialogUnits) { return dialogUnits * 13 / 8; }

// A nonzero answer from the procedure is final; zero means unhandled and leads to the default
// below, so a procedure can keep WM_CLOSE from becoming IDCANCEL by returning nonzero.
LRESULT Dialog::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR handled = proc != nullptr ? proc(handle, message, wParam, lParam) : 0;
  if (handled != 0) return handled;
  switch (message) {
  case WM_CLOSE:
    SendCancel();
    return 0;
  case WM_SETTEXT:
  case WM_GETTEXT:
  case WM_GETTEXTLENGTH:
    return Window::Receive(message, wParam, lParam);
  default:
    return 0;
  }
}

// A dialog without a Cancel button still gets the command, with a null control handle, so its
// procedure must not count on lParam naming a window.
bool Dialog::SendCancel() {
  const Window* cancel = FindChild(handle, IDCANCEL);
  if (cancel != nullptr && !cancel->enabled) return false;
  Deliver(handle, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
          reinterpret_cast<LPARAM>(cancel != nullptr ? cancel->handle : nullptr));
  return true;
}

namespace {

Rect DialogUnitsToPixels(int x, int y, int cx, int cy) {
  return {HorizontalPixels(x), VerticalPixels(y), HorizontalPixels(cx), VerticalPixels(cy)};
}

// Builds the dialog and its controls without sending any message; on failure nothing is left.
base::Result<HWND> CreateDialogWindows(const DialogTemplate& form, HWND owner, DLGPROC proc) {
  const std::string name = "dialog \"" + form.caption + "\"";
  if (!form.windowClass.empty())
    return base::Result<HWND>::Fail(base::Error{name + ": a dialog of its own window class is not supported"});
  auto made = std::make_unique<Dialog>(form.style, proc);
  made->exStyle = form.exStyle;
  made->text = form.caption;
  made->enabled = (form.style & WS_DISABLED) == 0;
  made->rect = DialogUnitsToPixels(form.x, form.y, form.cx, form.cy);
  // The template position counts from the owner's corner: x = 20 gives 30 pixels, and with the
  // owner at 100 the dialog lands at 130.
  if (const Window* ownerWindow = LookUp(owner)) {
    made->rect.x += ownerWindow->rect.x;
    made->rect.y += ownerWindow->rect.y;
  }
  // An owned dialog is not a child: the owner's GetDlgItem does not find it.
  const HWND dialog = AddWindow(std::move(made), nullptr);
  LookUp(dialog)->parent = owner;
  for (std::size_t index = 0; index < form.items.size(); ++index) {
    const DialogItem& item = form.items[index];
    auto control = CreateControl(item);
    if (!control) {
      FreeWindowTree(dialog);
      return base::Result<HWND>::Fail(base::Error{name + ": item " + std::to_string(index) + " (id " + std::to_string(item.id) +
                                "): " + control.error().message});
    }
    control.value()->rect = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
    AddWindow(std::move(control).value(), dialog);
  }
  return dialog;
}

// The control that WM_INITDIALOG proposes for the focus.
HWND FirstTabStop(const Window& dialog) {
  for (HWND child : dialog.children) {
    const Window* control = LookUp(child);
    if (control != nullptr && (control->style & WS_TABSTOP) && control->enabled && control->Visible()) return child;
  }
  return nullptr;
}

// Templates are found by number; "#105" is the number written as a name.
bool TemplateNumber(LPCSTR name, std::uint16_t& id) {
  // Must come first: an integer resource is a small number in a pointer's place, and reading
  // name[0] from it would be an invalid access.
  if (IS_INTRESOURCE(name)) {
    id = LOWORD(reinterpret_cast<UINT_PTR>(name));
    return true;
  }
  if (name[0] != '#') return false;
  char* end = nullptr;
  const unsigned long number = std::strtoul(name + 1, &end, 10);
  // Rejects "#" without digits, trailing characters as in "#12x", and numbers beyond 16 bits such
  // as "#70000".
  if (end == name + 1 || *end != 0 || number > 0xFFFF) return false;
  id = static_cast<std::uint16_t>(number);
  return true;
}

} // namespace

INT_PTR RunDialog(std::span<const std::uint8_t> templateBytes, HWND parent, DLGPROC proc, LPARAM param) {
  if (parent != nullptr && LookUp(parent) == nullptr) {
    ReportProblem(ProblemKind::DialogCreation, "the owner of a dialog is not a window");
    return -1;
  }
  const auto form = ParseDialogTemplate(templateBytes);
  if (!form) {
    ReportProblem(ProblemKind::DialogCreation, form.error().message);
    return -1;
  }
  const auto created = CreateDialogWindows(form.value(), parent, proc);
  if (!created) {
    ReportProblem(ProblemKind::DialogCreation, created.error().message);
    return -1;
  }
  const HWND handle = created.value();
  // Lives until FreeWindowTree below: nothing else frees a dialog.
  Dialog& dialog = *LookUpAs<Dialog>(handle);
  const HWND previousFocus = FocusWindow();

  const HWND proposed = FirstTabStop(dialog);
  // A nonzero answer accepts the proposed control; zero means the procedure has dealt with the
  // focus itself, so it is left alone.
  if (Deliver(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(proposed), param) != 0 && proposed != nullptr)
    MoveFocus(proposed);
  // The procedure may call EndDialog during WM_INITDIALOG, and then no operator sees the dialog.
  if (!dialog.ended) {
    OpenDialog open(handle);
    CurrentOperator().Operate(open);
  }
  if (!dialog.ended) Deliver(handle, WM_CLOSE, 0, 0);
  if (!dialog.ended) {
    ReportProblem(ProblemKind::DialogNotEnded,
                  "dialog \"" + dialog.text + "\" was still open after its operator and its close box; it ends with -1");
    dialog.ended = true;
    dialog.result = -1;
  }

  Deliver(handle, WM_DESTROY, 0, 0);
  ReportUnreleasedSpinners(dialog);
  // Read after WM_DESTROY, so an EndDialog call made there still counts, and before
  // FreeWindowTree, which ends the life of the dialog reference.
  const INT_PTR result = dialog.result;
  FreeWindowTree(handle);
  if (FocusWindow() == nullptr && LookUp(previousFocus) != nullptr) MoveFocus(previousFocus);
  return result;
}

} // namespace runtime::ui

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  using namespace runtime::ui;
  std::uint16_t id = 0;
  if (!TemplateNumber(name, id)) {
    ReportProblem(ProblemKind::DialogCreation, std::string("dialog template \"") + name + "\": templates are found by number only");
    return -1;
  }
  const auto bytes = runtime::FindModuleResource(instance, runtime::RT_DIALOG_TYPE, id);
  if (bytes.empty()) {
    ReportProblem(ProblemKind::DialogCreation, "the module has no dialog template " + std::to_string(id));
    return -1;
  }
  const INT_PTR result = RunDialog(bytes, parent, proc, param);
  // Also told when RunDialog gave -1, but not for the two lookup failures above, which return
  // earlier.
  CurrentSink().DialogEnded({id, result});
  return result;
}

BOOL EndDialog(HWND window, INT_PTR result) {
  auto* dialog = runtime::ui::LookUpAs<runtime::ui::Dialog>(window);
  if (dialog == nullptr) return FALSE;
  dialog->ended = true;
  dialog->result = result;
  return TRUE;
}
