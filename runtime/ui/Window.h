#pragma once
// The windows behind HWND values, and the registry that owns them.
//
// A handle is a serial token, never the address of the object: a handle kept after its window
// was freed matches no later window, and functions given a stale or made-up handle find nothing
// and fail without touching memory. All of this runs on the user-interface thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/win32/Windows.h"

namespace runtime::ui {

/// A rectangle in pixels: a top-level window's on the screen, a control's within its dialog.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

/// The screen that top-level windows are placed on.
inline constexpr Rect screenRect{0, 0, 1280, 800};

/// One window: the main window, a dialog or a control.
class Window {
public:
  Window(std::string className, DWORD style) : className(std::move(className)), style(style) {}
  virtual ~Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// The window's own handling of a message; the base handles the text messages.
  virtual LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);

  bool Visible() const { return (style & WS_VISIBLE) != 0; }
  /// What an error message calls this window: "control 1019 (SpinnerControl)".
  std::string Describe() const;

  HWND handle = nullptr;
  /// A control's dialog, or a dialog's owner.
  HWND parent = nullptr;
  std::vector<HWND> children;
  int id = 0;
  std::string className;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  bool enabled = true;
  Rect rect;
};

/// Takes ownership of a window, gives it a fresh handle and makes it a child of parent (when
/// parent is a window). Returns the handle.
HWND AddWindow(std::unique_ptr<Window> window, HWND parent);
/// The window of a handle, or null for a handle that is not (or no longer) a window.
Window* LookUp(HWND handle);
/// The window of a handle if it is of type T, else null.
template <class T>
T* LookUpAs(HWND handle) {
  return dynamic_cast<T*>(LookUp(handle));
}
/// Frees a window and its children; their handles become invalid. Focus on any of them is lost.
void FreeWindowTree(HWND handle);

/// The first child of parent with the id, or null.
Window* FindChild(HWND parent, int id);
/// Delivers a message to a window's own handling; 0 for an invalid handle.
LRESULT Deliver(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
/// Sends WM_COMMAND with the control's id and the notification code to the control's parent.
void NotifyParent(const Window& control, WORD code);

/// The window with the keyboard focus, or null.
HWND FocusWindow();
/// Moves the focus (null: nowhere); returns the window that had it.
HWND MoveFocus(HWND handle);

} // namespace runtime::ui
