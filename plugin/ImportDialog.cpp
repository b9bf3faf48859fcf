// The camera-name dialog (template 104): shows the proposed name and writes the user's name back.
#include "host/sdk/Globals.h"
#include "plugin/TolvarinIn.h"
#include "resources/resource.h"

namespace {

constexpr char kEmptyNameReplacement[] = "OmbryCamera";

/// The importer the open dialog edits; set on WM_INITDIALOG and left set afterwards.
ScriptImporter* importDialogTarget = nullptr;

/// Reads the edit into the target's name, cut after kCameraNameBytes bytes; an empty text gives
/// kEmptyNameReplacement.
void StoreCameraName(HWND dialog, ScriptImporter& importer) {
  char text[kCameraNameSize] = {};
  GetDlgItemTextA(dialog, IDC_CAMERA_NAME, text, kCameraNameSize);
  SetCameraName(importer.cameraName, text[0] == '\0' ? kEmptyNameReplacement : text);
}

} // namespace

INT_PTR ImportDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    importDialogTarget = reinterpret_cast<ScriptImporter*>(lParam);
    if (importDialogTarget == nullptr) {
      // Without an importer there is nothing to edit: the dialog ends as cancelled.
      assert1(213, "TolvarinIn");
      EndDialog(dialog, 0);
      return 0;
    }
    SetDlgItemTextA(dialog, IDC_CAMERA_NAME, importDialogTarget->cameraName);
    CenterWindow(dialog, GetParent(dialog));
    SetFocus(dialog);
    return 0;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case IDOK:
      if (importDialogTarget == nullptr) {
        EndDialog(dialog, 0);
        return 1;
      }
      StoreCameraName(dialog, *importDialogTarget);
      EndDialog(dialog, 1);
      return 1;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
    }
  default:
    return 0;
  }
}
