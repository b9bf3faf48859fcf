#pragma once
// The predefined controls: buttons (push buttons, check boxes, group boxes), edits and list
// boxes. Static texts are plain windows of class "Static".
#include <cstddef>
#include <string>
#include <vector>

#include "runtime/ui/Win32Extra.h"
#include "runtime/ui/Window.h"

namespace runtime::ui {

/// A window of class "Button"; its kind is the BS_TYPEMASK part of its style.
class Button : public Window {
public:
  explicit Button(DWORD style) : Window("Button", style) {}
  LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam) override;

  DWORD Kind() const;
  bool IsCheckBox() const;
  bool IsGroupBox() const;
  bool IsPushButton() const;
  bool IsDefault() const;
  /// What a click does: an automatic box changes its state, then the parent gets BN_CLICKED.
  void Click();

  UINT check = BST_UNCHECKED;
};

/// An edit field ("Edit", or the host's "CustEdit"). The limit applies to what a user types,
/// not to WM_SETTEXT, as on the platform.
class Edit : public Window {
public:
  explicit Edit(std::string className, DWORD style) : Window(std::move(className), style) {}
  LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam) override;

  std::size_t limit = EDIT_DEFAULT_LIMIT;
  /// The spinner that shows its value here, if any.
  HWND linkedSpinner = nullptr;
};

/// A single-selection list box; LBS_SORT keeps the lines in case-insensitive order.
class ListBox : public Window {
public:
  explicit ListBox(DWORD style) : Window("ListBox", style) {}
  LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam) override;

  std::vector<std::string> lines;
  int selection = -1;
};

} // namespace runtime::ui
