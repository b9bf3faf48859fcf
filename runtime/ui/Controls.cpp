/*
 * Answers the window messages of buttons, edits and list boxes from their public fields, and
 * passes on to Window::Receive what they do not handle. A click changes a button's check state
 * before the parent is notified, so a parent that asks for the state in its handler gets the new
 * one. The list box keeps its selection index in step with its lines when one is inserted or all
 * are cleared.
 */
#include "runtime/ui/Controls.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace runtime::ui {

DWORD Button::Kind() const { return style & BS_TYPEMASK; }

// Radio buttons are included: the question is whether the button has a check state for BM_GETCHECK
// and BM_SETCHECK to work on.
bool Button::IsCheckBox() const {
  const DWORD kind = Kind();
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ||
         kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool Button::IsGroupBox() const { return Kind() == BS_GROUPBOX; }
bool Button::IsPushButton() const { return Kind() == BS_PUSHBUTTON || Kind() == BS_DEFPUSHBUTTON; }
bool Button::IsDefault() const { return Kind() == BS_DEFPUSHBUTTON; }

void Button::Click() {
  switch (Kind()) {
  // An indeterminate box, which BM_SETCHECK can produce, becomes checked here.
  case BS_AUTOCHECKBOX: check = check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
  // Goes round unchecked (0), checked (1), indeterminate (2) and back to 0.
  case BS_AUTO3STATE: check = (check + 1) % 3; break;
  // Radio groups are not modelled: an automatic radio button only checks itself.
  case BS_AUTORADIOBUTTON: check = BST_CHECKED; break;
  // A box that is not automatic keeps its state; changing it on BN_CLICKED is up to the parent.
  default: break;
  }
  NotifyParent(*this, BN_CLICKED);
}

LRESULT Button::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case BM_GETCHECK:
    return IsCheckBox() ? check : BST_UNCHECKED;
  case BM_SETCHECK:
    // Other values count as unchecked, so the message leaves check at one of the three BST_
    // states.
    if (IsCheckBox()) check = wParam == BST_CHECKED || wParam == BST_INDETERMINATE ? static_cast<UINT>(wParam) : BST_UNCHECKED;
    return 0;
  case BM_CLICK:
    // A disabled button or a group box swallows the message, and the parent hears nothing.
    if (enabled && !IsGroupBox()) Click();
    return 0;
  default:
    return Window::Receive(message, wParam, lParam);
  }
}

LRESULT Edit::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == EM_LIMITTEXT) {
    // 0 asks for the greatest limit, and larger requests are cut down to it.
    limit = wParam == 0 ? EDIT_MAX_LIMIT : std::min<std::size_t>(wParam, EDIT_MAX_LIMIT);
    return 0;
  }
  return Window::Receive(message, wParam, lParam);
}

LRESULT ListBox::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
  // wParam is unsigned; going through int turns a passed -1 back into -1, however wide WPARAM is.
  const auto index = static_cast<std::ptrdiff_t>(static_cast<int>(wParam));
  const bool inRange = index >= 0 && index < static_cast<std::ptrdiff_t>(lines.size());
  switch (message) {
  case LB_ADDSTRING: {
    const char* line = reinterpret_cast<const char*>(lParam);
    std::string text = line != nullptr ? line : "";
    auto where = lines.end();
    // upper_bound puts a line after its equals: "b" added to "A", "B", "c" gets index 2.
    if (style & LBS_SORT)
      where = std::upper_bound(lines.begin(), lines.end(), text, [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
      });
    // Taken before the insert, which can move the vector's storage and make where invalid.
    const auto at = static_cast<int>(where - lines.begin());
    lines.insert(where, std::move(text));
    if (selection >= at) ++selection; // the selected line stays selected
    return at;
  }
  case LB_RESETCONTENT:
    lines.clear();
    selection = -1;
    return 0;
  case LB_SETCURSEL:
    // Clearing with -1 works but still answers LB_ERR, as on the platform; another index out of
    // range leaves the selection alone.
    if (index == -1) selection = -1;
    if (!inRange) return LB_ERR;
    selection = static_cast<int>(index);
    return selection;
  case LB_GETCURSEL:
    return selection >= 0 ? selection : LB_ERR;
  case LB_GETCOUNT:
    return static_cast<LRESULT>(lines.size());
  case LB_GETTEXTLEN:
    return inRange ? static_cast<LRESULT>(lines[static_cast<std::size_t>(index)].size()) : LB_ERR;
  case LB_GETTEXT: {
    // The caller's buffer must hold the line and its zero, as LB_GETTEXTLEN tells.
    char* buffer = reinterpret_cast<char*>(lParam);
    if (!inRange || buffer == nullptr) return LB_ERR;
    const std::string& line = lines[static_cast<std::size_t>(index)];
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    return static_cast<LRESULT>(line.size());
  }
  default:
    return Window::Receive(message, wParam, lParam);
  }
}

} // namespace runtime::ui
