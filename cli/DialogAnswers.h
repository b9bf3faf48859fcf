#pragma once
// The command line's flags as a user's answers to the module's dialogs.
#include <string>
#include <vector>

#include "cli/Options.h"
#include "runtime/ui/ScriptedOperator.h"

namespace cli {

/// The camera the export dialog is to select: its line and the name the line must show.
struct CameraLine {
  int index = 0;
  std::string name;
};

/// Answers the export options dialog: selects the camera's line (the preselected first line
/// without one), for --frames unchecks "Use camera keys" and moves the start and end spinners,
/// unchecks "Write VistaPro 4.0 file" for --classic and "Include focal length" for
/// --no-focal-length, then presses OK. A line that does not show the camera, or frames beyond the
/// spinners' limits, stop the steps with a failure that says so; the dialog is then closed as with
/// its close box, which cancels the export. With --dialog, OK is left to the person.
std::vector<runtime::ui::Step> ExportDialogSteps(const ExportOptions& options, const std::optional<CameraLine>& camera);

/// Answers the import camera-name dialog: types --name into the name field, or keeps the
/// proposed name, and presses OK (with --dialog the person does).
std::vector<runtime::ui::Step> ImportDialogSteps(const ImportOptions& options);

/// The export options the person chose in dialog 105, read from the dialog as it ended: the
/// selected camera, the frames unless "Use camera keys" was ticked, the dialect and the focal
/// length lines. The scene options stay those of options.
ExportOptions ExportAnswers(const runtime::ui::DialogSnapshot& dialog, ExportOptions options);

/// The text of the import dialog's name field as it ended: what the person typed.
std::string TypedCameraName(const runtime::ui::DialogSnapshot& dialog);

/// The camera list's selected line in dialog 105 as it ended (0 for the first), or -1.
int SelectedCameraLine(const runtime::ui::DialogSnapshot& dialog);

} // namespace cli
