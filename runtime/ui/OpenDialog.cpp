/*
 * Drives and reads one dialog through its window handle. OpenDialog keeps no pointer between
 * calls: Live() looks the handle up each time, so a destroyed dialog shows up as null. Actions on
 * a control go through Usable, which builds on FindAs and Find, and then send a click, message or
 * notification that lets the dialog react. Reading methods stop at Find or FindAs, so they also
 * work on disabled and hidden controls. Failures in these helpers come back as an ActionError,
 * which the public methods pass on unchanged.
 */
#include "runtime/ui/OpenDialog.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "runtime/ui/Controls.h"
#include "runtime/ui/Dialog.h"
#include "runtime/ui/Spinner.h"
#include "runtime/ui/Win32Extra.h"

namespace runtime::ui {
namespace {

ActionResult Refuse(int id, std::string message) { return ActionResult::Fail({id, std::move(message)}); }
ActionResult Ok() { return Done{}; }

SpinnerState StateOf(const Spinner& spinner) {
  SpinnerState state{spinner.value, spinner.minimum, spinner.maximum, spinner.scale, spinner.integer, std::nullopt};
  if (const Window* edit = LookUp(spinner.edit)) state.editId = edit->id;
  return state;
}

// A number as a user types it into a spinner's edit: surrounding blanks allowed, nothing else.
bool ParseNumber(std::string_view text, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars accepts a minus but no plus sign, so a leading plus is dropped first: "+5" parses
  // as 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto done = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12x" stops at the x and fails. isfinite turns away "inf" and
  // "nan", which from_chars would accept.
  return !text.empty() && done.ec == std::errc() && done.ptr == text.data() + text.size() && std::isfinite(value);
}

} // namespace

const ControlSnapshot* DialogSnapshot::Find(int id) const {
  for (const ControlSnapshot& control : controls)
    if (control.id == id) return &control;
  return nullptr;
}

Dialog* OpenDialog::Live() const { return LookUpAs<Dialog>(dialog_); }

bool OpenDialog::Ended() const {
  const Dialog* dialog = Live();
  return dialog == nullptr || dialog->ended;
}

// A vanished dialog gives -1, which a dialog may also have ended with; before the end this is
// whatever result the dialog holds at that time.
INT_PTR OpenDialog::EndResult() const {
  const Dialog* dialog = Live();
  return dialog != nullptr ? dialog->result : -1;
}

std::string OpenDialog::Caption() const {
  const Dialog* dialog = Live();
  return dialog != nullptr ? dialog->text : std::string();
}

// Unlike Find, this does not test ended, so a dialog that has ended but still exists can be
// captured; a destroyed one gives an empty snapshot.
DialogSnapshot OpenDialog::Snapshot() const {
  DialogSnapshot shot;
  const Dialog* dialog = Live();
  if (dialog == nullptr) return shot;
  shot.caption = dialog->text;
  shot.style = dialog->style;
  shot.rect = dialog->rect;
  shot.centred = dialog->centred;
  const HWND focus = FocusWindow();
  if (focus == dialog_) shot.focusId = 0;
  for (HWND child : dialog->children) {
    const Window* window = LookUp(child);
    if (window == nullptr) continue;
    if (child == focus) shot.focusId = window->id;
    ControlSnapshot& control = shot.controls.emplace_back();
    control.id = window->id;
    control.className = window->className;
    control.text = window->text;
    control.style = window->style;
    control.enabled = window->enabled;
    control.visible = window->Visible();
    control.rect = window->rect;
    // The fields below are filled by the control's dynamic type and otherwise keep their defaults,
    // so checked is empty for a push button rather than false.
    if (const auto* button = dynamic_cast<const Button*>(window); button != nullptr && button->IsCheckBox())
      control.checked = button->check == BST_CHECKED;
    if (const auto* list = dynamic_cast<const ListBox*>(window)) {
      control.lines = list->lines;
      control.selection = list->selection;
    }
    if (const auto* edit = dynamic_cast<const Edit*>(window)) control.limit = edit->limit;
    if (const auto* spinner = dynamic_cast<const Spinner*>(window)) control.spinner = StateOf(*spinner);
  }
  return shot;
}

// An ended dialog is refused even while its window still exists; controlId 0 marks that failure as
// the dialog's own.
Look<Window*> OpenDialog::Find(int id) const {
  const Dialog* dialog = Live();
  if (dialog == nullptr || dialog->ended) return Look<Window*>::Fail({0, "the dialog has already ended"});
  Window* control = FindChild(dialog_, id);
  if (control == nullptr)
    return Look<Window*>::Fail({id, "dialog \"" + dialog->text + "\" has no control " + std::to_string(id)});
  return control;
}

template <class T>
Look<T*> OpenDialog::FindAs(int id, const char* kind) const {
  auto found = Find(id);
  if (!found) return Look<T*>::Fail(found.error());
  T* control = dynamic_cast<T*>(found.value());
  if (control == nullptr) return Look<T*>::Fail({id, found.value()->Describe() + " is not " + kind});
  return control;
}

// Adds to FindAs what a user's hand needs. enabled is tested before visible, so a control that is
// both disabled and hidden is reported as disabled.
template <class T>
Look<T*> OpenDialog::Usable(int id, const char* kind) const {
  auto found = FindAs<T>(id, kind);
  if (!found) return found;
  const T* control = found.value();
  if (!control->enabled) return Look<T*>::Fail({id, control->Describe() + " is disabled"});
  if (!control->Visible()) return Look<T*>::Fail({id, control->Describe() + " is hidden"});
  return found;
}

ActionResult OpenDialog::Click(int id) {
  auto button = Usable<Button>(id, "a button");
  if (!button) return ActionResult::Fail(button.error());
  // Group boxes are Button objects too, so they pass the cast and need their own refusal.
  if (button.value()->IsGroupBox()) return Refuse(id, button.value()->Describe() + " is a group box");
  button.value()->Click();
  return Ok();
}

ActionResult OpenDialog::SetCheck(int id, bool checked) {
  auto button = Usable<Button>(id, "a check box");
  if (!button) return ActionResult::Fail(button.error());
  if (!button.value()->IsCheckBox()) return Refuse(id, button.value()->Describe() + " is not a check box");
  // Any state but BST_CHECKED counts as unchecked. If the box is already as asked, nothing is
  // sent: asking for true on a checked box compares true == true and returns.
  if ((button.value()->check == BST_CHECKED) == checked) return Ok();
  button.value()->Click();
  return Ok();
}

ActionResult OpenDialog::SelectLine(int id, int index) {
  auto list = Usable<ListBox>(id, "a list box");
  if (!list) return ActionResult::Fail(list.error());
  ListBox& box = *list.value();
  // With three lines, 0 to 2 pass; -1 and 3 are refused.
  if (index < 0 || static_cast<std::size_t>(index) >= box.lines.size())
    return Refuse(id, box.Describe() + " has no line " + std::to_string(index) + " (it has " +
                          std::to_string(box.lines.size()) + ")");
  box.Receive(LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // LB_SETCURSEL brings no notification of its own on the platform, so it is sent here, after the
  // selection is in place for a handler that reads it. It goes out even if the line was selected
  // already.
  NotifyParent(box, LBN_SELCHANGE);
  return Ok();
}

ActionResult OpenDialog::SelectLine(int id, std::string_view text) {
  auto list = Usable<ListBox>(id, "a list box");
  if (!list) return ActionResult::Fail(list.error());
  const auto& lines = list.value()->lines;
  // The match is exact, case included. The index overload does the selecting, so both share one
  // notification path.
  for (std::size_t index = 0; index < lines.size(); ++index)
    if (lines[index] == text) return SelectLine(id, static_cast<int>(index));
  return Refuse(id, list.value()->Describe() + " has no line \"" + std::string(text) + "\"");
}

ActionResult OpenDialog::Type(int id, std::string_view text) {
  auto edit = Usable<Edit>(id, "an edit field");
  if (!edit) return ActionResult::Fail(edit.error());
  Edit& field = *edit.value();
  // The limit applies before the number is parsed: with a limit of 3, "1250" becomes "125" and a
  // linked spinner gets 125.
  const std::string typed(text.substr(0, std::min(text.size(), field.limit)));
  if (auto* spinner = LookUpAs<Spinner>(field.linkedSpinner)) {
    double value = 0;
    if (!ParseNumber(typed, value)) {
      // Puts the spinner's present value back in the edit; the spinner itself is neither moved nor
      // made to notify.
      field.text = spinner->Format();
      return Refuse(id, field.Describe() + " takes a number for spinner " + std::to_string(spinner->id) + ", not \"" +
                            typed + "\"");
    }
    // SetValue rewrites the edit with the clamped value and sends the spinner's own message, so
    // this path sends no EN_CHANGE.
    spinner->SetValue(value, true);
    return Ok();
  }
  if (field.text == typed) return Ok();
  field.text = typed;
  NotifyParent(field, EN_CHANGE);
  return Ok();
}

ActionResult OpenDialog::MoveSpinner(int id, double value) {
  auto spinner = Usable<Spinner>(id, "a spinner");
  if (!spinner) return ActionResult::Fail(spinner.error());
  // SetValue would keep the old value on NaN yet still notify, so NaN is refused here. Infinity
  // passes and ends at a limit.
  if (std::isnan(value)) return Refuse(id, spinner.value()->Describe() + " cannot take a value that is not a number");
  spinner.value()->SetValue(value, true);
  return Ok();
}

ActionResult OpenDialog::PressEnter() {
  Dialog* dialog = Live();
  if (dialog == nullptr || dialog->ended) return Refuse(0, "the dialog has already ended");
  // IDOK stands unless a child is a default button; the first one in child order wins.
  int command = IDOK;
  for (HWND child : dialog->children)
    if (const auto* button = LookUpAs<Button>(child); button != nullptr && button->IsDefault()) {
      command = button->id;
      break;
    }
  const Window* target = FindChild(dialog_, command);
  if (target != nullptr && !target->enabled) return Refuse(command, "the default button " + target->Describe() + " is disabled");
  // Sent even without a matching control, then with a null handle, so a dialog lacking an OK
  // button still gets IDOK.
  Deliver(dialog_, WM_COMMAND, MakeWParam(static_cast<WORD>(command), BN_CLICKED),
          reinterpret_cast<LPARAM>(target != nullptr ? target->handle : nullptr));
  return Ok();
}

ActionResult OpenDialog::PressEscape() {
  Dialog* dialog = Live();
  if (dialog == nullptr || dialog->ended) return Refuse(0, "the dialog has already ended");
  if (!dialog->SendCancel()) return Refuse(IDCANCEL, "the Cancel button is disabled");
  return Ok();
}

ActionResult OpenDialog::CloseBox() {
  Dialog* dialog = Live();
  if (dialog == nullptr || dialog->ended) return Refuse(0, "the dialog has already ended");
  if ((dialog->style & WS_SYSMENU) == 0) return Refuse(0, "dialog \"" + dialog->text + "\" has no close box");
  const Window* cancel = FindChild(dialog_, IDCANCEL);
  // The close is meant to arrive as IDCANCEL, so a disabled Cancel button is tested up front;
  // without a Cancel control the message is still sent.
  if (cancel != nullptr && !cancel->enabled) return Refuse(IDCANCEL, "the Cancel button is disabled");
  Deliver(dialog_, WM_CLOSE, 0, 0);
  return Ok();
}

Look<std::vector<std::string>> OpenDialog::Lines(int id) const {
  auto list = FindAs<ListBox>(id, "a list box");
  if (!list) return Look<std::vector<std::string>>::Fail(list.error());
  return list.value()->lines;
}

Look<int> OpenDialog::Selection(int id) const {
  auto list = FindAs<ListBox>(id, "a list box");
  if (!list) return Look<int>::Fail(list.error());
  return list.value()->selection;
}

Look<bool> OpenDialog::Checked(int id) const {
  auto button = FindAs<Button>(id, "a check box");
  if (!button) return Look<bool>::Fail(button.error());
  if (!button.value()->IsCheckBox()) return Look<bool>::Fail({id, button.value()->Describe() + " is not a check box"});
  return button.value()->check == BST_CHECKED;
}

Look<std::string> OpenDialog::Text(int id) const {
  auto control = Find(id);
  if (!control) return Look<std::string>::Fail(control.error());
  return control.value()->text;
}

Look<SpinnerState> OpenDialog::ReadSpinner(int id) const {
  auto spinner = FindAs<Spinner>(id, "a spinner");
  if (!spinner) return Look<SpinnerState>::Fail(spinner.error());
  return StateOf(*spinner.value());
}

Look<bool> OpenDialog::Enabled(int id) const {
  auto control = Find(id);
  if (!control) return Look<bool>::Fail(control.error());
  return control.value()->enabled;
}

} // namespace runtime::ui
