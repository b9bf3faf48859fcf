/*
 * Runs the module's dialog templates in process and records what their procedure receives. Run
 * points the file-level log at the fixture's vector, installs an operator wrapping the test's
 * callback and blocks in RunDialog while StandInProc sets up the controls, logs each later message
 * and ends the dialog on OK or Cancel. The log and spinner pointers are shared by the whole file,
 * so only one dialog can run at a time, and SetUp must have installed the message sink first.
 */
#include "DialogFixture.h"

#include <fstream>
#include <iterator>
#include <ostream>

#include "host/sdk/CustomControls.h"
#include "host/sdk/Globals.h"
#include "resources/resource.h"
#include "runtime/module/ResourceFile.h"
#include "runtime/ui/Dialog.h"
#include "runtime/ui/MainWindow.h"
#include "runtime/ui/Operator.h"

namespace dialogtest {
namespace {

constexpr std::uint16_t RT_DIALOG_NUMBER = 5;

std::vector<Seen>* log = nullptr;
ISpinnerControl* startSpinner = nullptr;
ISpinnerControl* endSpinner = nullptr;

int IdOf(LPARAM lParam) {
  const runtime::ui::Window* window = runtime::ui::LookUp(reinterpret_cast<HWND>(lParam));
  return window != nullptr ? window->id : 0;
}

void EnableFrames(HWND dialog, bool enable) {
  for (const int id : {IDC_START_EDIT, IDC_START_SPIN, IDC_END_EDIT, IDC_END_SPIN})
    EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

// The caller takes over the returned interface; StandInProc keeps both spinners and releases them
// on WM_DESTROY.
ISpinnerControl* FrameSpinner(HWND dialog, int spinnerId, int editId, int value) {
  ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, spinnerId));
  spinner->SetLimits(0, 288, 0);
  spinner->SetScale(1.0f);
  spinner->LinkToEdit(GetDlgItem(dialog, editId), EDITTYPE_INT);
  spinner->SetValue(value, 0);
  return spinner;
}

INT_PTR StandInProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logging comes before handling, so a command is recorded ahead of any message its own handling
  // causes.
  if (message != WM_INITDIALOG && log != nullptr)
    log->push_back({message, LOWORD(wParam), HIWORD(wParam), IdOf(lParam)});
  switch (message) {
  case WM_INITDIALOG:
    // Only the export template has the camera list, so its presence tells the two dialogs apart.
    if (HWND list = GetDlgItem(dialog, IDC_CAMERA_LIST)) {
      for (const std::string& name : CameraNames())
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      SendMessageA(list, LB_SETCURSEL, 0, 0);
      for (const int id : {IDC_FOCAL_LENGTH, IDC_USE_CAMERA_KEYS, IDC_WRITE_VERSION4})
        CheckDlgButton(dialog, id, BST_CHECKED);
      startSpinner = FrameSpinner(dialog, IDC_START_SPIN, IDC_START_EDIT, 0);
      endSpinner = FrameSpinner(dialog, IDC_END_SPIN, IDC_END_EDIT, 288);
      // Matches the "Use camera keys" tick set above; later changes arrive through WM_COMMAND.
      EnableFrames(dialog, false);
    } else {
      SetDlgItemTextA(dialog, IDC_CAMERA_NAME, "TolvarinCam");
    }
    // Returning 0 from WM_INITDIALOG tells the dialog manager that the focus has been set here and
    // must stay.
    SetFocus(dialog);
    return 0;
  case WM_COMMAND:
    if (LOWORD(wParam) == IDC_USE_CAMERA_KEYS)
      EnableFrames(dialog, IsDlgButtonChecked(dialog, IDC_USE_CAMERA_KEYS) != BST_CHECKED);
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
      EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
      return 1;
    }
    return 0;
  case WM_DESTROY:
    // The import dialog creates no spinners, hence the null check; clearing the pointers keeps the
    // next dialog from releasing them again.
    for (ISpinnerControl** spinner : {&startSpinner, &endSpinner}) {
      if (*spinner != nullptr) ReleaseISpinner(*spinner);
      *spinner = nullptr;
    }
    return 0;
  default: return 0;
  }
}

class CallingOperator : public runtime::ui::Operator {
public:
  explicit CallingOperator(std::function<void(runtime::ui::OpenDialog&)> act) : act_(std::move(act)) {}
  void Operate(runtime::ui::OpenDialog& dialog) override { act_(dialog); }

private:
  std::function<void(runtime::ui::OpenDialog&)> act_;
};

} // namespace

std::span<const std::uint8_t> ModuleTemplate(std::uint16_t id) {
  // Read once and kept for the whole program, because the returned span points into these bytes.
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream file(TOLVARIN_TEMPLATES_RES, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
  }();
  return runtime::FindResourceData(bytes, RT_DIALOG_NUMBER, id);
}

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  // std::hex sticks to the stream, so std::dec must follow the message: an OK click prints as
  // {0x111 1 0 from 1}.
  return out << "{0x" << std::hex << seen.message << std::dec << " " << seen.low << " " << seen.high << " from "
             << seen.from << "}";
}

const std::vector<std::string>& CameraNames() {
  static const std::vector<std::string> names{"FlightCam", "TowerCam", "OrbitCam", "CraneCam", "chaseCam", "DollyCam"};
  return names;
}

void DialogTest::SetUp() {
  runtime::ui::SetMessageSink(&sink);
  InitCustomControls(nullptr);
  ASSERT_FALSE(ModuleTemplate(IDD_EXPORT_OPTIONS).empty()) << TOLVARIN_TEMPLATES_RES;
}

void DialogTest::TearDown() {
  runtime::ui::SetMessageSink(nullptr);
  runtime::ui::SetOperator(nullptr);
  log = nullptr;
}

INT_PTR DialogTest::Run(std::uint16_t id, std::function<void(runtime::ui::OpenDialog&)> act) {
  seen.clear();
  log = &seen;
  CallingOperator op(std::move(act));
  runtime::ui::Operator* previous = runtime::ui::SetOperator(&op);
  const INT_PTR result = runtime::ui::RunDialog(ModuleTemplate(id), runtime::MainWindow(), StandInProc, 0);
  // op lives on this stack frame, so it must be unhooked before returning.
  runtime::ui::SetOperator(previous);
  log = nullptr;
  return result;
}

} // namespace dialogtest
