#pragma once
// The host's custom controls: the spinner ("SpinnerControl") and its edit field ("CustEdit").
// The classes exist once InitCustomControls has been called.
#include "host/win32/Windows.h"

/// Sent to the dialog while a spinner's value changes; the spinner's id is in LOWORD(wParam).
inline constexpr UINT CC_SPINNER_CHANGE = 0x0658;

// LinkToEdit edit types.
inline constexpr int EDITTYPE_INT = 0;
inline constexpr int EDITTYPE_FLOAT = 1;

/// A spinner control. Obtained with GetISpinner, returned with ReleaseISpinner.
class ISpinnerControl {
public:
  /// Limits the value to [min, max]; limitCurrent nonzero also clamps the current value.
  virtual void SetLimits(int min, int max, int limitCurrent) = 0;
  virtual void SetLimits(float min, float max, int limitCurrent) = 0;
  /// The change per step of the mouse.
  virtual void SetScale(float scale) = 0;
  /// Shows the value in the edit control, as an integer (EDITTYPE_INT) or a float.
  virtual void LinkToEdit(HWND edit, int editType) = 0;
  /// Sets the value (clamped to the limits); notify nonzero sends CC_SPINNER_CHANGE.
  virtual void SetValue(int value, int notify) = 0;
  virtual void SetValue(float value, int notify) = 0;
  virtual int GetIntValue() = 0;
  virtual float GetFloatValue() = 0;

protected:
  ~ISpinnerControl() = default;
};

/// Registers the custom control classes for dialogs of the module `instance`.
void InitCustomControls(HINSTANCE instance);
/// The spinner interface of a "SpinnerControl" window, or null for any other window.
ISpinnerControl* GetISpinner(HWND window);
/// Returns a spinner interface obtained with GetISpinner.
void ReleaseISpinner(ISpinnerControl* spinner);
