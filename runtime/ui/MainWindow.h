#pragma once
#include "host/win32/Windows.h"

namespace runtime {
/// The host application's main window: owner of the plug-ins' dialogs and message boxes. Created
/// on first use and alive for the life of the process.
HWND MainWindow();
} // namespace runtime
