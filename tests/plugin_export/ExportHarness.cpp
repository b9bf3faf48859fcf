/*
 * Loads the module once, builds camera scenes for it and runs its export while a scripted operator
 * answers the options dialog. SetUp installs the recording sink and makes a temporary folder, and
 * TearDown undoes both. Both shorter forms of Export end in the one that takes an exporter, which
 * empties the sink, calls DoExport and copies what was recorded into an ExportOutcome. ChoiceSteps
 * turns a DialogChoices into operator steps, and the two parsers reduce a written script to what
 * the tests compare.
 */
#include "tests/plugin_export/ExportHarness.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "resources/resource.h"
#include "runtime/scene/Camera.h"
#include "runtime/scene/SampledControllers.h"
#include "runtime/ui/MainWindow.h"
#include "tests/support/ModuleOnce.h"

namespace exporttest {

using runtime::ui::Step;

runtime::Module* LoadedModule() { return testsupport::LoadModuleOnce(TOLVARIN_MODULE_PATH); }

void* ModuleSymbol(const char* name) {
  // RTLD_NOLOAD loads nothing: dlopen gives null unless the module is already in the process, so
  // LoadedModule has to run before a symbol is looked up.
  void* library = dlopen(TOLVARIN_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  void* symbol = dlsym(library, name);
  dlclose(library); // only drops the reference taken here; the loader keeps the module
  return symbol;
}

void ExportTest::SetUp() {
  ASSERT_NE(LoadedModule(), nullptr);
  folder = testsupport::MakeTempFolder("export");
  ASSERT_FALSE(folder.empty());
  previousSink = runtime::ui::SetMessageSink(&sink);
}

void ExportTest::TearDown() {
  runtime::ui::SetMessageSink(previousSink);
  testsupport::RemoveFolder(folder);
}

runtime::Node* ExportTest::AddCamera(const char* name, const Matrix3& world) {
  runtime::Node* node = scene.CreateNode(nullptr, name);
  node->AttachObject(new runtime::Camera(&scene));
  node->Transform()->SetValue(0, world, false);
  return node;
}

runtime::Node* ExportTest::AddMovingCamera(const char* name, std::vector<std::pair<TimeValue, float>> keys) {
  runtime::Node* node = AddCamera(name);
  auto* track = new runtime::SampledPositionController(runtime::Interpolation::Linear);
  std::vector<TimeValue> times;
  std::vector<Point3> values;
  for (const auto& [t, x] : keys) {
    times.push_back(t);
    values.emplace_back(x, 0.0f, 0.0f);
  }
  EXPECT_TRUE(track->SetKeys(times, values).ok());
  EXPECT_EQ(node->Transform()->SetPositionController(track), 1);
  return node;
}

runtime::PluginObject<SceneExportPlugin> ExportTest::NewExporter() {
  auto exporter = LoadedModule()->CreateSceneExporter();
  EXPECT_TRUE(exporter.ok()) << (exporter.ok() ? "" : exporter.error().message);
  return std::move(exporter).value();
}

ExportOutcome ExportTest::Export(SceneExportPlugin& exporter, const std::string& file, std::vector<Step> steps) {
  // The operator lives in this stack frame, so the previous one is put back before returning;
  // otherwise the runtime would be left pointing at a dead object.
  runtime::ui::ScriptedOperator user(std::move(steps));
  runtime::ui::Operator* previous = runtime::ui::SetOperator(&user);
  // One test may export several times through the same sink. Without clearing, ExpectSingleMessage
  // would also count the boxes of earlier exports.
  sink.boxes.clear();
  sink.asserts.clear();
  ExportOutcome outcome;
  outcome.result = exporter.DoExport(file.c_str(), &host.Export(), &host, 0, 0);
  runtime::ui::SetOperator(previous);
  outcome.stepsPlayed = user.StepsPlayed();
  outcome.stepFailures = user.Failures();
  outcome.boxes = sink.boxes;
  outcome.asserts = sink.asserts;
  // A refused step fails the test here, so callers need not look at stepFailures. ADD_FAILURE is
  // not fatal, and the outcome is still returned.
  for (const auto& failure : outcome.stepFailures) {
    ADD_FAILURE() << "step " << failure.step << " (" << failure.description << ") refused: " << failure.error.message;
  }
  return outcome;
}

ExportOutcome ExportTest::Export(const std::string& file, std::vector<Step> steps) {
  auto exporter = NewExporter();
  return Export(*exporter, file, std::move(steps));
}

ExportOutcome ExportTest::Export(const std::string& file, const DialogChoices& choices) {
  std::vector<Step> steps = ChoiceSteps(choices);
  steps.push_back(Step::PressEnter());
  return Export(file, std::move(steps));
}

std::vector<Step> ChoiceSteps(const DialogChoices& choices) {
  std::vector<Step> steps;
  if (choices.cameraLine) steps.push_back(Step::SelectLine(IDC_CAMERA_LIST, *choices.cameraLine));
  if (choices.includeFocalLength) steps.push_back(Step::SetCheck(IDC_FOCAL_LENGTH, *choices.includeFocalLength));
  // With startFrame 0 and endFrame 2 the steps are: key mode off, end spinner to 2, start spinner
  // to 0.
  if (choices.startFrame || choices.endFrame) steps.push_back(Step::SetCheck(IDC_USE_CAMERA_KEYS, false));
  // The end first: inside the limits it can always go where it should, and then so can the start.
  if (choices.endFrame) steps.push_back(Step::MoveSpinner(IDC_END_SPIN, *choices.endFrame));
  if (choices.startFrame) steps.push_back(Step::MoveSpinner(IDC_START_SPIN, *choices.startFrame));
  // Comes after the spinners so that an explicit value has the last word over the switch-off
  // above; frames can be set and key mode still turned on.
  if (choices.useCameraKeys) steps.push_back(Step::SetCheck(IDC_USE_CAMERA_KEYS, *choices.useCameraKeys));
  if (choices.writeVersion4) steps.push_back(Step::SetCheck(IDC_WRITE_VERSION4, *choices.writeVersion4));
  return steps;
}

std::vector<ClassicSample> ParseClassic(const std::string& script) {
  std::vector<ClassicSample> samples;
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    // rfind with position 0 is a prefix test. The offsets 8 and 10 are the prefix lengths, so ";
    // Frame 12" gives label 12, and strtod stops after the first number, leaving y and z unread. A
    // CameraXYZ line before the first frame line is ignored.
    if (line.rfind("; Frame ", 0) == 0) {
      samples.push_back({std::atoi(line.c_str() + 8), 0.0});
    } else if (line.rfind("CameraXYZ ", 0) == 0 && !samples.empty()) {
      samples.back().x = std::strtod(line.c_str() + 10, nullptr);
    }
  }
  return samples;
}

std::vector<std::string> Version4Lines(const std::string& script) {
  std::vector<std::string> data;
  std::istringstream lines(script);
  std::string line;
  for (int index = 0; std::getline(lines, line); ++index) {
    if (index >= 2) data.push_back(line);
  }
  return data;
}

void ExpectSingleMessage(const ExportOutcome& outcome, const char* text) {
  // Fatal because boxes[0] is read below. It leaves only this function; the calling test goes on.
  ASSERT_EQ(outcome.boxes.size(), 1u);
  EXPECT_EQ(outcome.boxes[0].text, text);
  EXPECT_EQ(outcome.boxes[0].caption, "VistaPro Script");
  EXPECT_EQ(outcome.boxes[0].style, MB_OK);
  EXPECT_EQ(outcome.boxes[0].owner, runtime::MainWindow());
}

} // namespace exporttest
