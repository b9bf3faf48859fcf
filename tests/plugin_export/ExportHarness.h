#pragma once
// Runs the module's export the way the host does: the module loaded by the runtime's loader, a
// scene built in code, the options dialog answered by an operator, messages recorded.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/geometry/Matrix3.h"
#include "plugin/Tolvarin.h"
#include "runtime/module/Module.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/SceneHost.h"
#include "runtime/ui/MessageSink.h"
#include "runtime/ui/ScriptedOperator.h"
#include "tests/support/TestFiles.h"

namespace exporttest {

/// The built Tolvarin.dle, loaded once for the whole test program; null (with the loader's message
/// printed) when it cannot be loaded.
runtime::Module* LoadedModule();

/// A symbol of the loaded module that the loader does not wrap (DllMain, LibClassDesc).
void* ModuleSymbol(const char* name);

/// What a user changes in the options dialog before pressing OK; unset fields are left alone.
/// Frames are typed with the spinners, so useCameraKeys is switched off first when they are set.
struct DialogChoices {
  std::optional<int> cameraLine = std::nullopt;
  std::optional<bool> useCameraKeys = std::nullopt;
  std::optional<int> startFrame = std::nullopt;
  std::optional<int> endFrame = std::nullopt;
  std::optional<bool> includeFocalLength = std::nullopt;
  std::optional<bool> writeVersion4 = std::nullopt;
};

/// One finished export.
struct ExportOutcome {
  int result = -1;
  /// Steps of the operator that were played; 0 when no dialog opened.
  std::size_t stepsPlayed = 0;
  std::vector<runtime::ui::StepFailure> stepFailures;
  std::vector<runtime::ui::MessageBoxRecord> boxes;
  std::vector<runtime::ui::AssertRecord> asserts;
};

/// One sample of a classic-dialect script, as far as the tests look at it.
struct ClassicSample {
  int label = 0;
  double x = 0;
};

/// A fresh scene, a private folder for output files and the runtime's sink and operator hooks.
class ExportTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  /// A camera node at the top of the scene with a constant world transform.
  runtime::Node* AddCamera(const char* name, const Matrix3& world = Matrix3());
  /// A camera whose x position is linear over the keys (time, x) and whose y and z are 0.
  runtime::Node* AddMovingCamera(const char* name, std::vector<std::pair<TimeValue, float>> keys);

  /// Exports through a new exporter of the module, the dialog answered by steps.
  ExportOutcome Export(const std::string& file, std::vector<runtime::ui::Step> steps);
  /// Exports with the dialog answered by choices and OK.
  ExportOutcome Export(const std::string& file, const DialogChoices& choices);
  /// Exports with a given exporter (for looking at its fields afterwards).
  ExportOutcome Export(SceneExportPlugin& exporter, const std::string& file, std::vector<runtime::ui::Step> steps);
  /// A new exporter of the module.
  runtime::PluginObject<SceneExportPlugin> NewExporter();

  /// A path in this test's folder.
  std::string PathOf(const std::string& name) const { return folder + "/" + name; }

  runtime::Scene scene;
  runtime::SceneHost host{scene};
  runtime::ui::RecordingSink sink;
  std::string folder;

private:
  runtime::ui::MessageSink* previousSink = nullptr;
};

/// The steps that make choices in the options dialog, OK not included.
std::vector<runtime::ui::Step> ChoiceSteps(const DialogChoices& choices);

using testsupport::Exists;
using testsupport::FolderEntries;
using testsupport::ReadFile;
using testsupport::WriteFile;

/// The labels and camera x of every block of a classic-dialect script.
std::vector<ClassicSample> ParseClassic(const std::string& script);
/// The data lines of a 4.0-dialect script (the header and the empty line after it left out).
std::vector<std::string> Version4Lines(const std::string& script);

/// Expects exactly one message box from the export, with the export's caption and style.
void ExpectSingleMessage(const ExportOutcome& outcome, const char* text);

} // namespace exporttest
