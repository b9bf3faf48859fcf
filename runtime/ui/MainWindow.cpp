/*
 * The static initialiser runs on the first call only; later calls return the handle it stored,
 * without adding a second window.
 */
#include "runtime/ui/MainWindow.h"

#include <memory>

#include "runtime/ui/Window.h"

namespace runtime {

HWND MainWindow() {
  static const HWND main = [] {
    auto window = std::make_unique<ui::Window>("TolvarinMain", WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
    window->text = "Tolvarin";
    window->rect = ui::screenRect;
    return ui::AddWindow(std::move(window), nullptr);
  }();
  return main;
}

} // namespace runtime
