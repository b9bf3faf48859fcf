/*
 * Owns the windows in one map keyed by handle and routes messages to them. Parents and children
 * refer to each other by handle and are looked up at each use, so a link to a freed window simply
 * finds nothing. Deliver resolves a handle and calls the window's virtual Receive, and
 * NotifyParent sends a control's events the same way.
 */
#include "runtime/ui/Window.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "runtime/ui/Win32Extra.h"

namespace runtime::ui {
namespace {

struct Registry {
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  // Starting at 1 makes the first handle 0x10004.
  UINT_PTR nextSerial = 1;
  HWND focus = nullptr;
};

// Never destroyed: windows may still be looked up while other static objects are torn down.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// Tokens look like the small even numbers that real handles are, and are never reused.
HWND MakeHandle(UINT_PTR serial) { return reinterpret_cast<HWND>(0x10000 + serial * 4); }

} // namespace

LRESULT Window::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_SETTEXT: {
    const char* fresh = reinterpret_cast<const char*>(lParam);
    text = fresh != nullptr ? fresh : "";
    return TRUE;
  }
  case WM_GETTEXT: {
    char* buffer = reinterpret_cast<char*>(lParam);
    if (buffer == nullptr || wParam == 0) return 0;
    // wParam counts the terminating zero: "hello" with room for 4 copies "hel" and returns 3.
    const std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = 0;
    return static_cast<LRESULT>(count);
  }
  case WM_GETTEXTLENGTH:
    return static_cast<LRESULT>(text.size());
  default:
    return 0;
  }
}

std::string Window::Describe() const { return "control " + std::to_string(id) + " (" + className + ")"; }

HWND AddWindow(std::unique_ptr<Window> window, HWND parent) {
  Registry& registry = TheRegistry();
  const HWND handle = MakeHandle(registry.nextSerial++);
  window->handle = handle;
  // With a null or unknown parent the window is still added, but without a parent.
  if (Window* owner = LookUp(parent)) {
    window->parent = parent;
    owner->children.push_back(handle);
  }
  registry.windows.emplace(handle, std::move(window));
  return handle;
}

Window* LookUp(HWND handle) {
  if (handle == nullptr) return nullptr;
  auto& windows = TheRegistry().windows;
  const auto found = windows.find(handle);
  return found == windows.end() ? nullptr : found->second.get();
}

void FreeWindowTree(HWND handle) {
  Registry& registry = TheRegistry();
  const auto found = registry.windows.find(handle);
  if (found == registry.windows.end()) return;
  std::unique_ptr<Window> window = std::move(found->second);
  // The window leaves the map before its children are freed. Their lookup of this parent then
  // fails, so they do not erase themselves from the children list being walked below.
  registry.windows.erase(found);
  if (registry.focus == handle) registry.focus = nullptr;
  for (HWND child : window->children) FreeWindowTree(child);
  // Reached with a live parent only by the top of the freed tree.
  if (Window* parent = LookUp(window->parent)) std::erase(parent->children, handle);
}

Window* FindChild(HWND parent, int id) {
  const Window* window = LookUp(parent);
  if (window == nullptr) return nullptr;
  for (HWND child : window->children) {
    Window* control = LookUp(child);
    // Direct children only, in the order they were added.
    if (control != nullptr && control->id == id) return control;
  }
  return nullptr;
}

LRESULT Deliver(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = LookUp(handle);
  return window != nullptr ? window->Receive(message, wParam, lParam) : 0;
}

void NotifyParent(const Window& control, WORD code) {
  // The id goes in the low word and the code in the high one: id 1019 with EN_CHANGE gives
  // 0x030003FB. Without a live parent the notification is dropped.
  Deliver(control.parent, WM_COMMAND, MakeWParam(static_cast<WORD>(control.id), code),
          reinterpret_cast<LPARAM>(control.handle));
}

HWND FocusWindow() { return TheRegistry().focus; }

HWND MoveFocus(HWND handle) {
  Registry& registry = TheRegistry();
  // The handle is stored unchecked, so callers must validate it first, and no message is sent to
  // either window.
  return std::exchange(registry.focus, handle);
}

} // namespace runtime::ui
