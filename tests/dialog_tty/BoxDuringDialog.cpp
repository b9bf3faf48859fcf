// A program for the terminal tests: the import's name dialog (template 104) on the terminal,
// with a procedure that shows a message box from within its OK handling, while the dialog is up,
// as a module may. What the terminal passes on after the screen is down goes to standard error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/sdk/CustomControls.h"
#include "host/sdk/Globals.h"
#include "resources/resource.h"
#include "runtime/module/ResourceFile.h"
#include "runtime/ui/Dialog.h"
#include "runtime/ui/MainWindow.h"
#include "runtime/ui/TerminalOperator.h"

namespace {

constexpr std::uint16_t RT_DIALOG_NUMBER = 5;

/// Prints what the terminal passes on, as the tool's console does.
class PrintingSink : public runtime::ui::MessageSink {
public:
  void ShowMessageBox(const runtime::ui::MessageBoxRecord& box) override {
    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
  }
  void ReportAssert(const runtime::ui::AssertRecord&) override {}
  void ReportProblem(const runtime::ui::ProblemRecord& problem) override {
    std::fprintf(stderr, "problem: %s\n", problem.text.c_str());
  }
};

INT_PTR AskingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetDlgItemTextA(dialog, IDC_CAMERA_NAME, "TolvarinCam");
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  if (LOWORD(wParam) == IDOK) {
    MessageBoxA(dialog, "The name is taken; the camera gets it all the same.", "Camera Name", MB_OK);
    EndDialog(dialog, 1);
    return 1;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 0);
    return 1;
  }
  return 0;
}

} // namespace

int main() {
  std::ifstream file(TOLVARIN_TEMPLATES_RES, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  const auto form = runtime::FindResourceData(bytes, RT_DIALOG_NUMBER, IDD_IMPORT_NAME);
  if (form.empty()) return 3;
  InitCustomControls(nullptr);
  PrintingSink printing;
  INT_PTR result = 0;
  {
    runtime::ui::Terminal terminal(nullptr, printing);
    runtime::ui::SetOperator(&terminal.op);
    runtime::ui::SetMessageSink(&terminal.sink);
    result = runtime::ui::RunDialog(form, runtime::MainWindow(), AskingProc, 0);
    runtime::ui::SetMessageSink(nullptr);
    runtime::ui::SetOperator(nullptr);
  }
  std::fprintf(stderr, "dialog ended with %d\n", static_cast<int>(result));
  return result == 1 ? 0 : 1;
}
