#pragma once
// The host's spinner control ("SpinnerControl") and the ISpinnerControl interfaces handed out
// for it.
//
// GetISpinner gives a new interface object on every call; each must go back through
// ReleaseISpinner. An interface outlives its window safely (its operations then do nothing), so
// a module that releases late cannot crash the host; an interface still open when its dialog is
// destroyed is reported as a leak, as is one still open at process end.
#include <cstddef>
#include <string>

#include "runtime/ui/Window.h"

namespace runtime::ui {

/// A spinner: a value between limits, shown in a linked edit as an integer or a float.
class Spinner : public Window {
public:
  explicit Spinner(DWORD style);

  /// Clamps to the limits (and to whole numbers for an integer spinner), shows the value in the
  /// linked edit, and with notify sends CC_SPINNER_CHANGE to the dialog.
  void SetValue(double fresh, bool notify);
  /// Swaps reversed limits; limitCurrent also clamps the value.
  void SetLimits(double low, double high, bool limitCurrent, bool integerSpinner);
  /// Shows the value in edit from now on (null: nowhere); unlinks the previous edit.
  void LinkToEdit(HWND edit, int editType);
  /// The value as an integer, rounded to nearest and held within the int range.
  int IntValue() const;
  /// The linked edit's text for the current value.
  std::string Format() const;

  double value = 0;
  double minimum;
  double maximum;
  float scale = 1.0f;
  /// Set by the int overloads of SetLimits and SetValue, cleared by the float ones.
  bool integer = true;
  HWND edit = nullptr;
  int editType = 0;

private:
  void ShowInEdit() const;
};

/// Spinner interfaces reported as leaked so far, in this process.
std::size_t SpinnerLeakCount();
/// Spinner interfaces handed out and not yet released.
std::size_t OpenSpinnerInterfaces();
/// Reports every open interface of a spinner of dialog as a leak; called as the dialog is
/// destroyed, after its procedure has seen WM_DESTROY.
void ReportUnreleasedSpinners(const Window& dialog);

} // namespace runtime::ui
