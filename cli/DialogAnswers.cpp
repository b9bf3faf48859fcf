/*
 * Translates between command line options and the module's two dialogs, in both directions.
 * ExportDialogSteps and ImportDialogSteps build a list of steps that is carried out later, once a
 * dialog is open, so their order in the list is the order of the answers. ExportAnswers,
 * TypedCameraName and SelectedCameraLine go the other way and read a snapshot of a dialog that has
 * ended.
 */
#include "cli/DialogAnswers.h"

#include <cmath>
#include <string>

#include "host/win32/Windows.h"
#include "resources/resource.h"

namespace cli {
namespace {

using runtime::ui::ActionError;
using runtime::ui::ActionResult;
using runtime::ui::OpenDialog;
using runtime::ui::Step;

/// Selects the camera's line after checking that it shows the camera's name.
Step SelectCamera(const CameraLine& camera) {
  // The callback runs when the dialog is open, after this function has returned, so it captures
  // the camera by value.
  return Step::Inspect("select camera '" + camera.name + "'", [camera](OpenDialog& d) -> ActionResult {
    auto lines = d.Lines(IDC_CAMERA_LIST);
    if (!lines) return ActionResult::Fail(lines.error());
    if (camera.index < 0 || static_cast<std::size_t>(camera.index) >= lines->size() ||
        lines.value()[static_cast<std::size_t>(camera.index)] != camera.name) {
      return ActionResult::Fail(ActionError{IDC_CAMERA_LIST, "the export's camera list does not show camera '" +
                                                                 camera.name + "' on line " +
                                                                 std::to_string(camera.index + 1)});
    }
    return d.SelectLine(IDC_CAMERA_LIST, camera.index);
  });
}

/// Fails when a frame lies beyond what the frame spinners can be moved to.
Step CheckFrames(FrameRange frames) {
  return Step::Inspect("check the frame range", [frames](OpenDialog& d) -> ActionResult {
    auto start = d.ReadSpinner(IDC_START_SPIN);
    if (!start) return ActionResult::Fail(start.error());
    const long lo = std::lround(start->minimum), hi = std::lround(start->maximum);
    // Both ends are held against the limits of the start spinner. With limits 0 to 100, frames
    // 0:120 fail because 120 is greater than 100.
    if (frames.first < lo || frames.last > hi) {
      return ActionResult::Fail(ActionError{
          IDC_START_SPIN, "frames " + std::to_string(frames.first) + ":" + std::to_string(frames.last) +
                              " lie outside the scene's animation range, frames " + std::to_string(lo) + " to " +
                              std::to_string(hi) + ", which the export's frame spinners cannot leave"});
    }
    return runtime::ui::Done{};
  });
}

} // namespace

std::vector<Step> ExportDialogSteps(const ExportOptions& options, const std::optional<CameraLine>& camera) {
  std::vector<Step> steps;
  if (camera) steps.push_back(SelectCamera(*camera));
  if (options.frames) {
    steps.push_back(Step::SetCheck(IDC_USE_CAMERA_KEYS, false));
    // The check stands before both moves, so frames out of reach end the steps with its message
    // before a spinner is touched.
    steps.push_back(CheckFrames(*options.frames));
    steps.push_back(Step::MoveSpinner(IDC_START_SPIN, options.frames->first));
    steps.push_back(Step::MoveSpinner(IDC_END_SPIN, options.frames->last));
  }
  if (options.classic) steps.push_back(Step::SetCheck(IDC_WRITE_VERSION4, false));
  if (options.noFocalLength) steps.push_back(Step::SetCheck(IDC_FOCAL_LENGTH, false));
  // OK must stay the last step, since it closes the dialog and the steps above need it open.
  if (!options.dialog) steps.push_back(Step::Click(IDOK));
  return steps;
}

std::vector<Step> ImportDialogSteps(const ImportOptions& options) {
  std::vector<Step> steps;
  // Without --name no typing step is added, and the name the dialog proposes stays.
  if (options.name) steps.push_back(Step::Type(IDC_CAMERA_NAME, *options.name));
  if (!options.dialog) steps.push_back(Step::Click(IDOK));
  return steps;
}

std::string TypedCameraName(const runtime::ui::DialogSnapshot& dialog) {
  const runtime::ui::ControlSnapshot* field = dialog.Find(IDC_CAMERA_NAME);
  return field != nullptr ? field->text : std::string();
}

int SelectedCameraLine(const runtime::ui::DialogSnapshot& dialog) {
  const runtime::ui::ControlSnapshot* list = dialog.Find(IDC_CAMERA_LIST);
  return list != nullptr ? list->selection : -1;
}

ExportOptions ExportAnswers(const runtime::ui::DialogSnapshot& dialog, ExportOptions options) {
  // A missing control, or one without a check state, counts as unticked. For the negated options
  // below this means that a missing box switches classic or noFocalLength on.
  const auto checked = [&dialog](int id) {
    const runtime::ui::ControlSnapshot* box = dialog.Find(id);
    return box != nullptr && box->checked.value_or(false);
  };
  // Spinner values are floating point and are rounded to the nearest frame; a missing spinner
  // gives frame 0.
  const auto frame = [&dialog](int id) {
    const runtime::ui::ControlSnapshot* spinner = dialog.Find(id);
    return spinner != nullptr && spinner->spinner ? static_cast<int>(std::lround(spinner->spinner->value)) : 0;
  };
  // Without a valid selection the camera from the flags stays in options.
  if (const runtime::ui::ControlSnapshot* list = dialog.Find(IDC_CAMERA_LIST);
      list != nullptr && list->selection >= 0 && static_cast<std::size_t>(list->selection) < list->lines.size()) {
    options.camera = list->lines[static_cast<std::size_t>(list->selection)];
  }
  // options arrives with the flags' frames, so they are cleared first. If --frames 0:48 was given
  // and the person ticked the camera keys box again, the result has no frames.
  options.frames.reset();
  if (!checked(IDC_USE_CAMERA_KEYS)) options.frames = FrameRange{frame(IDC_START_SPIN), frame(IDC_END_SPIN)};
  options.classic = !checked(IDC_WRITE_VERSION4);
  options.noFocalLength = !checked(IDC_FOCAL_LENGTH);
  return options;
}

} // namespace cli
