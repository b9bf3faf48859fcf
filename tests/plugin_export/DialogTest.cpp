// The export options dialog as a user meets it: what it shows, how its controls follow each
// other, and what reaches the exporter on OK and on Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "runtime/scene/Camera.h"
#include "runtime/scene/PlainObject.h"
#include "runtime/ui/OpenDialog.h"
#include "runtime/ui/Spinner.h"
#include "tests/plugin_export/ExportHarness.h"

namespace exporttest {
namespace {

using runtime::ui::ActionResult;
using runtime::ui::DialogSnapshot;
using runtime::ui::Done;
using runtime::ui::OpenDialog;
using runtime::ui::Step;

constexpr int kFrameControls[] = {IDC_START_EDIT, IDC_START_SPIN, IDC_END_EDIT, IDC_END_SPIN};

// The cast is unchecked, so plugin must hold the module's ScriptExporter, as the one from
// NewExporter does, and must outlive the returned reference.
ScriptExporter& AsExporter(runtime::PluginObject<SceneExportPlugin>& plugin) {
  return *static_cast<ScriptExporter*>(plugin.Get());
}

// Gives one flag per camera in list order. Without a list the result is empty, which is also what
// a call after the export would get.
std::vector<int> SelectedFlags(const ScriptExporter& exporter) {
  std::vector<int> flags;
  if (exporter.cameras == nullptr) return flags;
  for (const CameraEntry* entry = exporter.cameras->head; entry != nullptr; entry = entry->next) {
    flags.push_back(entry->selected);
  }
  return flags;
}

/// Ends the dialog with leave, then notes which cameras the exporter marked, while the export
/// still holds its camera list.
Step EndAndNoteSelection(Step leave, const ScriptExporter& exporter, std::vector<int>& flags) {
  // The flags have to be read right after leave has ended the dialog, because the exporter's
  // camera list is gone once Export returns. leave is copied since the step runs later; exporter
  // and flags are references and must live until the export is over.
  return Step::Inspect("end and note the selection", [leave, &exporter, &flags](OpenDialog& dialog) {
    ActionResult ended = leave.action(dialog);
    flags = SelectedFlags(exporter);
    return ended;
  });
}

void ExpectFrameControlsEnabled(const DialogSnapshot& snapshot, bool enabled) {
  for (int id : kFrameControls) {
    const auto* control = snapshot.Find(id);
    // ASSERT leaves only this helper, not the calling test; it keeps a missing control from being
    // dereferenced.
    ASSERT_NE(control, nullptr) << id;
    EXPECT_EQ(control->enabled, enabled) << "control " << id;
  }
}

void ExpectSpinner(const DialogSnapshot& snapshot, int id, double value, double minimum, double maximum) {
  const auto* control = snapshot.Find(id);
  ASSERT_TRUE(control != nullptr && control->spinner) << id;
  EXPECT_EQ(control->spinner->value, value) << "spinner " << id;
  EXPECT_EQ(control->spinner->minimum, minimum) << "spinner " << id;
  EXPECT_EQ(control->spinner->maximum, maximum) << "spinner " << id;
  EXPECT_TRUE(control->spinner->integer);
}

// The list walks the tree depth first: the second "Beta" is a child of the first and comes before
// "Alpha", although it was created later. Equal names are both kept, hidden cameras are listed,
// and the box and the lamp are not.
TEST_F(ExportTest, DialogListsEveryCameraInCollectionOrder) {
  runtime::Node* beta = AddCamera("Beta");
  scene.CreateNode(nullptr, "Box")->AttachObject(new runtime::PlainObject(GEOMOBJECT_CLASS_ID));
  AddCamera("Alpha");
  runtime::Node* child = scene.CreateNode(beta, "Beta");
  child->AttachObject(new runtime::Camera(&scene));
  AddCamera("Hidden")->SetHidden(true);
  scene.CreateNode(nullptr, "Lamp")->AttachObject(new runtime::PlainObject(LIGHT_CLASS_ID));

  DialogSnapshot shown;
  const ExportOutcome outcome = Export(PathOf("list.scr"), {Step::Capture(shown), Step::PressEscape()});
  EXPECT_EQ(outcome.result, 0);
  const auto* list = shown.Find(IDC_CAMERA_LIST);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->lines, (std::vector<std::string>{"Beta", "Beta", "Alpha", "Hidden"}));
  EXPECT_EQ(list->selection, 0);
}

TEST_F(ExportTest, DialogOpensWithTheExporterOptions) {
  // A frame is 160 time units long. The range ends at 9700, which is 60.6 frames, and the end
  // spinner must show 60, so the part frame is dropped.
  ASSERT_TRUE(scene.SetAnimRange(Interval(5 * 160, 60 * 160 + 100)).ok());
  AddCamera("Camera01");
  DialogSnapshot shown;
  (void)Export(PathOf("initial.scr"), {Step::Capture(shown), Step::PressEscape()});
  EXPECT_EQ(shown.caption, "VistaPro Script Export");
  EXPECT_TRUE(shown.centred);
  EXPECT_EQ(shown.focusId, 0);
  for (int box : {IDC_FOCAL_LENGTH, IDC_USE_CAMERA_KEYS, IDC_WRITE_VERSION4}) {
    ASSERT_NE(shown.Find(box), nullptr);
    EXPECT_EQ(shown.Find(box)->checked, true) << box;
  }
  // The camera-keys box starts checked, and while it is checked the frame controls are disabled.
  ExpectFrameControlsEnabled(shown, false);
  ExpectSpinner(shown, IDC_START_SPIN, 5, 5, 60);
  ExpectSpinner(shown, IDC_END_SPIN, 60, 5, 60);
  EXPECT_EQ(shown.Find(IDC_START_SPIN)->spinner->editId, IDC_START_EDIT);
  EXPECT_EQ(shown.Find(IDC_END_EDIT)->text, "60");
}

TEST_F(ExportTest, UseCameraKeysSwitchesTheFrameControls) {
  AddCamera("Camera01");
  DialogSnapshot unchecked;
  DialogSnapshot checkedAgain;
  (void)Export(PathOf("toggle.scr"), {Step::Click(IDC_USE_CAMERA_KEYS), Step::Capture(unchecked),
                                      Step::Click(IDC_USE_CAMERA_KEYS), Step::Capture(checkedAgain),
                                      Step::PressEscape()});
  ExpectFrameControlsEnabled(unchecked, true);
  ExpectFrameControlsEnabled(checkedAgain, false);
}

// One move and the frames expected after it; the moves build on each other, so their order
// matters.
struct SpinnerMove {
  int spinner;
  double to;
  int startFrame;
  int endFrame;
};

// The spinners keep to the range given at opening, and neither may pass the other.
TEST_F(ExportTest, FrameSpinnersClampToTheirLimitsAndToEachOther) {
  AddMovingCamera("Camera01", {{0, 0.0f}, {16000, 16000.0f}});
  // Starting from 0 to 100, the end goes to 40. The start asked for 60 stops at the end, 40, and
  // the end asked for 20 stops at the start, 40. Then -50 and 500 are cut to the limits 0 and 100,
  // and the start moves freely to 97.
  const SpinnerMove moves[] = {
      {IDC_END_SPIN, 40, 0, 40},  {IDC_START_SPIN, 60, 40, 40}, {IDC_END_SPIN, 20, 40, 40},
      {IDC_START_SPIN, -50, 0, 40}, {IDC_END_SPIN, 500, 0, 100}, {IDC_START_SPIN, 97, 97, 100},
  };
  auto plugin = NewExporter();
  ScriptExporter& exporter = AsExporter(plugin);
  // Camera keys go off so that the frame range is used, and version 4 goes off because
  // ParseClassic reads the classic dialect.
  std::vector<Step> steps{Step::SetCheck(IDC_USE_CAMERA_KEYS, false), Step::SetCheck(IDC_WRITE_VERSION4, false)};
  for (const auto& move : moves) {
    steps.push_back(Step::MoveSpinner(move.spinner, move.to));
    // move is copied because the loop variable is gone when the step runs. The spinners' own
    // limits stay 0 and 100 throughout; only their values give way to each other.
    steps.push_back(Step::Inspect("frames follow", [move, &exporter](OpenDialog& dialog) -> ActionResult {
      EXPECT_EQ(exporter.startFrame, move.startFrame) << "after moving " << move.spinner << " to " << move.to;
      EXPECT_EQ(exporter.endFrame, move.endFrame) << "after moving " << move.spinner << " to " << move.to;
      const DialogSnapshot now = dialog.Snapshot();
      ExpectSpinner(now, IDC_START_SPIN, move.startFrame, 0, 100);
      ExpectSpinner(now, IDC_END_SPIN, move.endFrame, 0, 100);
      return Done{};
    }));
  }
  steps.push_back(Step::PressEnter());
  const std::string file = PathOf("clamped.scr");
  ASSERT_EQ(Export(exporter, file, steps).result, 1);
  const std::vector<ClassicSample> samples = ParseClassic(ReadFile(file).value_or(""));
  // Both ends are written, so 97 to 100 gives 4 samples. A missing file reads as empty text and
  // stops the test here, before front() and back() are called on an empty vector.
  ASSERT_EQ(samples.size(), 4u);
  EXPECT_EQ(samples.front().label, 97);
  EXPECT_EQ(samples.back().label, 100);
}

TEST_F(ExportTest, SpinnersOfASingleFrameRangeHoldThatFrame) {
  // Start and end are both frame 50, so the spinners' minimum equals their maximum and neither 70
  // nor 10 can move them.
  ASSERT_TRUE(scene.SetAnimRange(Interval(50 * 160, 50 * 160)).ok());
  AddCamera("Camera01");
  const std::string file = PathOf("single.scr");
  DialogSnapshot moved;
  const ExportOutcome outcome =
      Export(file, {Step::SetCheck(IDC_USE_CAMERA_KEYS, false), Step::MoveSpinner(IDC_START_SPIN, 70),
                    Step::MoveSpinner(IDC_END_SPIN, 10), Step::Capture(moved), Step::PressEnter()});
  ASSERT_EQ(outcome.result, 1);
  ExpectSpinner(moved, IDC_START_SPIN, 50, 50, 50);
  ExpectSpinner(moved, IDC_END_SPIN, 50, 50, 50);
  EXPECT_EQ(Version4Lines(ReadFile(file).value_or("")).size(), 1u);
}

// Leaks are compared with the count taken before the export, not with zero, so that a leak in an
// earlier test does not fail this one.
void ExpectSpinnersReleased(const ScriptExporter& exporter, std::size_t leaksBefore) {
  EXPECT_EQ(exporter.startSpinner, nullptr);
  EXPECT_EQ(exporter.endSpinner, nullptr);
  EXPECT_EQ(runtime::ui::OpenSpinnerInterfaces(), 0u);
  EXPECT_EQ(runtime::ui::SpinnerLeakCount(), leaksBefore);
}

TEST_F(ExportTest, OkWritesEveryOptionBackAndMarksOnlyTheChosenCamera) {
  AddMovingCamera("A", {{0, 1000.0f}, {16000, 1000.0f}});
  // B's x equals the time, which is 160 per frame: 160, 320 and 480 at frames 1 to 3. A and C
  // stand still at other values, so exporting the wrong camera shows up.
  AddMovingCamera("B", {{0, 0.0f}, {16000, 16000.0f}});
  AddMovingCamera("C", {{0, 3000.0f}, {16000, 3000.0f}});
  auto plugin = NewExporter();
  ScriptExporter& exporter = AsExporter(plugin);
  const std::size_t leaksBefore = runtime::ui::SpinnerLeakCount();
  std::vector<int> selected;
  std::vector<Step> steps = ChoiceSteps({.cameraLine = 1, .startFrame = 1, .endFrame = 3,
                                         .includeFocalLength = false, .writeVersion4 = false});
  steps.push_back(EndAndNoteSelection(Step::PressEnter(), exporter, selected));
  const std::string file = PathOf("chosen.scr");
  ASSERT_EQ(Export(exporter, file, steps).result, 1);
  EXPECT_EQ(sink.dialogs, (std::vector<runtime::ui::DialogEndRecord>{{IDD_EXPORT_OPTIONS, 1}}));

  EXPECT_EQ(selected, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(exporter.useCameraKeys, 0);
  EXPECT_EQ(exporter.startFrame, 1);
  EXPECT_EQ(exporter.endFrame, 3);
  EXPECT_EQ(exporter.includeFocalLength, 0);
  EXPECT_EQ(exporter.writeVersion4, 0);
  // The list is already released here, which is why the marks were collected inside the dialog.
  EXPECT_EQ(exporter.cameras, nullptr);
  ExpectSpinnersReleased(exporter, leaksBefore);

  const std::string script = ReadFile(file).value_or("");
  EXPECT_EQ(script.find("FocalLength"), std::string::npos);
  const std::vector<ClassicSample> samples = ParseClassic(script);
  ASSERT_EQ(samples.size(), 3u);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(samples[i].label, static_cast<int>(i) + 1);
    EXPECT_NEAR(samples[i].x, 160.0 * samples[i].label, 0.01) << "camera B's path";
  }
}

// Cancel keeps every option but the frames, which follow their spinners while the dialog is open.
TEST_F(ExportTest, CancelWritesNoOptionBack) {
  AddCamera("A");
  AddCamera("B");
  auto plugin = NewExporter();
  ScriptExporter& exporter = AsExporter(plugin);
  const std::size_t leaksBefore = runtime::ui::SpinnerLeakCount();
  std::vector<int> selected;
  // The boxes and the camera line are set away from their opening state, so anything written back
  // on Cancel would show in the checks below.
  std::vector<Step> steps = ChoiceSteps({.cameraLine = 1, .useCameraKeys = false, .endFrame = 50,
                                         .includeFocalLength = false, .writeVersion4 = false});
  steps.push_back(EndAndNoteSelection(Step::PressEscape(), exporter, selected));
  const std::string file = PathOf("cancelled.scr");
  EXPECT_EQ(Export(exporter, file, steps).result, 0);
  // The host sees how the dialog ended: the module's 0, not a dialog that failed (-1).
  EXPECT_EQ(sink.dialogs, (std::vector<runtime::ui::DialogEndRecord>{{IDD_EXPORT_OPTIONS, 0}}));

  // Not even the camera that was preselected when the dialog opened is marked.
  EXPECT_EQ(selected, (std::vector<int>{0, 0}));
  EXPECT_EQ(exporter.useCameraKeys, 1);
  EXPECT_EQ(exporter.includeFocalLength, 1);
  EXPECT_EQ(exporter.writeVersion4, 1);
  EXPECT_EQ(exporter.startFrame, 0);
  EXPECT_EQ(exporter.endFrame, 50);
  ExpectSpinnersReleased(exporter, leaksBefore);
  EXPECT_FALSE(Exists(file));
}

} // namespace
} // namespace exporttest
