// The export options dialog (template 105): the camera to export, key or frame-range sampling,
// the focal-length line and the dialect.
#include "host/sdk/CustomControls.h"
#include "host/sdk/Globals.h"
#include "plugin/Tolvarin.h"
#include "resources/resource.h"

namespace {

/// The exporter the open (or last) dialog edits; set at initialisation, kept after it closes.
ScriptExporter* exportTarget = nullptr;

// Any nonzero flag shows as checked, so a flag of 2 ticks the box and comes back from IsChecked as
// 1.
UINT CheckState(int flag) { return flag ? BST_CHECKED : BST_UNCHECKED; }

// Only BST_CHECKED counts as 1; an indeterminate box or a failed query gives 0.
int IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

void InitDialog(HWND dialog, ScriptExporter* exporter) {
  // Stored before the null check, so a null exporter also replaces the target of an earlier dialog
  // and HandleMessage then allows nothing but leaving.
  exportTarget = exporter;
  if (exporter == nullptr) {
    assert1(96, "Tolvarin");
    return; // nothing to show or edit without an exporter
  }
  HWND list = GetDlgItem(dialog, IDC_CAMERA_LIST);
  if (list == nullptr) assert1(99, "Tolvarin");
  CameraCollector* cameras = exporter->cameras;
  const int count = cameras != nullptr ? cameras->count : 0;
  CameraEntry* entry = count > 0 ? cameras->head : nullptr;
  // Confirm passes the selected line number to GetEntry, so the lines must stand in the
  // collector's order; a list box that sorts its strings would break that match.
  for (; entry != nullptr; entry = entry->next) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->node->GetName()));
  }
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  CheckDlgButton(dialog, IDC_FOCAL_LENGTH, CheckState(exporter->includeFocalLength));
  CheckDlgButton(dialog, IDC_USE_CAMERA_KEYS, CheckState(exporter->useCameraKeys));
  // Both spinners get the range the exporter holds at this moment: with frames 10 to 50, each can
  // move only within 10..50, so the dialog narrows the range but does not widen it.
  exporter->startSpinner = SetupFrameSpinner(dialog, IDC_START_EDIT, IDC_START_SPIN, exporter->startFrame,
                                             exporter->startFrame, exporter->endFrame);
  exporter->endSpinner = SetupFrameSpinner(dialog, IDC_END_EDIT, IDC_END_SPIN, exporter->endFrame,
                                           exporter->startFrame, exporter->endFrame);
  // Frame limits matter only when sampling a range, so they are greyed while camera keys are used.
  EnableFrameControls(dialog, exporter->useCameraKeys ? FALSE : TRUE);
  CheckDlgButton(dialog, IDC_WRITE_VERSION4, CheckState(exporter->writeVersion4));
  CenterWindow(dialog, GetParent(dialog));
  SetFocus(dialog);
}

void Confirm(HWND dialog, ScriptExporter* exporter) {
  const LRESULT line = SendMessageA(GetDlgItem(dialog, IDC_CAMERA_LIST), LB_GETCURSEL, 0, 0);
  if (exporter->cameras != nullptr) {
    // With no line selected LB_GETCURSEL gives LB_ERR, which is -1; a line without an entry marks
    // nothing.
    if (CameraEntry* entry = exporter->cameras->GetEntry(static_cast<int>(line))) entry->selected = 1;
  }
  exporter->includeFocalLength = IsChecked(dialog, IDC_FOCAL_LENGTH);
  exporter->useCameraKeys = IsChecked(dialog, IDC_USE_CAMERA_KEYS);
  // A spinner that could not be set up leaves the exporter's frame as it was.
  if (exporter->startSpinner != nullptr) exporter->startFrame = exporter->startSpinner->GetIntValue();
  if (exporter->endSpinner != nullptr) exporter->endFrame = exporter->endSpinner->GetIntValue();
  exporter->writeVersion4 = IsChecked(dialog, IDC_WRITE_VERSION4);
  // The result 1 tells the dialog's caller that the options were accepted; every cancelling path
  // ends with 0.
  EndDialog(dialog, 1);
}

// A frame spinner moved: the start may not pass the end, nor the end the start.
void FollowSpinner(ScriptExporter* exporter, int spinnerId) {
  // The moved spinner is the one that gives way: with an end of 30, a start moved to 40 is set
  // back to 30 and the end stays.
  if (spinnerId == IDC_START_SPIN && exporter->startSpinner != nullptr) {
    exporter->startFrame = exporter->startSpinner->GetIntValue();
    if (exporter->startFrame > exporter->endFrame) {
      exporter->startFrame = exporter->endFrame;
      exporter->startSpinner->SetValue(exporter->startFrame, 0);
    }
  } else if (spinnerId == IDC_END_SPIN && exporter->endSpinner != nullptr) {
    exporter->endFrame = exporter->endSpinner->GetIntValue();
    if (exporter->endFrame < exporter->startFrame) {
      exporter->endFrame = exporter->startFrame;
      exporter->endSpinner->SetValue(exporter->endFrame, 0);
    }
  }
}

// Takes the pointer by reference so that the exporter's own field becomes null, which the checks
// in Confirm and FollowSpinner rely on once the control is released.
void ReleaseSpinner(ISpinnerControl*& spinner) {
  if (spinner != nullptr) ReleaseISpinner(spinner);
  spinner = nullptr;
}

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitDialog(dialog, reinterpret_cast<ScriptExporter*>(lParam));
    // Returning 0 here keeps the dialog manager from setting its default focus over the one
    // InitDialog chose.
    return 0;
  }
  if (message == WM_DESTROY) {
    if (exportTarget != nullptr) {
      ReleaseSpinner(exportTarget->startSpinner);
      ReleaseSpinner(exportTarget->endSpinner);
    }
    return 0;
  }
  if (exportTarget == nullptr) {
    // Without an exporter the dialog can only be left, and only as cancelled.
    const bool leave = message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL);
    if (leave) EndDialog(dialog, 0);
    return leave ? 1 : 0;
  }
  if (message == CC_SPINNER_CHANGE) {
    FollowSpinner(exportTarget, LOWORD(wParam));
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wParam)) {
  case IDOK:
    Confirm(dialog, exportTarget);
    return 1;
  case IDCANCEL:
    EndDialog(dialog, 0);
    return 1;
  case IDC_USE_CAMERA_KEYS:
    // Only the controls change here; the exporter's useCameraKeys waits for Confirm, so cancelling
    // leaves it alone.
    EnableFrameControls(dialog, IsChecked(dialog, IDC_USE_CAMERA_KEYS) ? FALSE : TRUE);
    return 0;
  default:
    return 0;
  }
}

} // namespace

// The caller owns the returned spinner and must hand it to ReleaseISpinner, as WM_DESTROY does
// here. Null means the control was not found.
ISpinnerControl* SetupFrameSpinner(HWND dialog, int editId, int spinnerId, int value, int lower, int upper) {
  ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, spinnerId));
  if (spinner == nullptr) return nullptr;
  spinner->SetLimits(lower, upper, 0);
  spinner->SetScale(1.0f);
  spinner->LinkToEdit(GetDlgItem(dialog, editId), EDITTYPE_INT);
  spinner->SetValue(value, 0);
  return spinner;
}

void EnableFrameControls(HWND dialog, BOOL enable) {
  static constexpr int kFrameControls[] = {IDC_START_EDIT, IDC_START_SPIN, IDC_END_EDIT, IDC_END_SPIN};
  for (const int id : kFrameControls) {
    EnableWindow(GetDlgItem(dialog, id), enable);
  }
}

INT_PTR ExportDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return HandleMessage(dialog, message, wParam, lParam);
  } catch (...) {
    // An exception must not cross the host's dialog manager; the dialog goes on as if unhandled.
    return 0;
  }
}
