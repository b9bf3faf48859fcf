#include <filesystem>

#include "cli/Commands.h"
#include "cli/DialogAnswers.h"
#include "cli/OperatorScope.h"
#include "cli/SceneSetup.h"
#include "runtime/scene/KeyRange.h"
#include "runtime/scene/Node.h"

namespace cli {
namespace {

/// The camera the dialog exports: the one named, else the first, as the dialog preselects it.
runtime::Node* ChosenCamera(const std::vector<runtime::Node*>& cameras, const ExportOptions& options) {
  for (runtime::Node* node : cameras) {
    if (!options.camera || node->Name() == *options.camera) return node;
  }
  return nullptr;
}

/// Frames the export samples in key mode: from the key range's start, whole frames on.
long long SampledFrames(const Interval& range, int tpf) {
  return range.Empty() ? 0 : (static_cast<long long>(range.End()) - range.Start()) / tpf + 1;
}

} // namespace

int RunExport(const ExportOptions& options, const GlobalOptions& global) {
  const Console console(global.quiet);
  if (OverwritesInput(console, options.script, options.scene, "the scene file")) return kUsage;
  if (options.dialog && !DialogTerminalReady(console)) return kUsage;
  auto operation = PrepareExport(options.scene, options.sceneOptions, global, console);
  if (!operation) {
    console.Error(operation.error().What());
    return kFailure;
  }
  runtime::Scene& scene = operation->Scene();
  const std::vector<runtime::Node*> cameras = SceneCameras(scene);
  int result = 0;
  bool dialogFailed = false;
  ExportOptions chosen = options; // what the dialog was answered with
  {
    OperatorScope scope(ExportDialogSteps(options), options.dialog);
    result = (*operation->plugin)->DoExport(options.script.c_str(), &operation->host->Export(), operation->host.get(), 0, 0);
    for (const auto& failure : scope.Operator().Failures()) console.Explain(failure.error.message);
    dialogFailed = !scope.Operator().Failures().empty();
    if (!scope.TerminalError().empty()) console.Error(scope.TerminalError());
    if (const auto* dialog = scope.FinalDialog()) chosen = ExportAnswers(*dialog, options);
  }
  // The module counts a scene without cameras as a success after its message; for the command
  // it is a failure, since the script asked for was not written.
  if (cameras.empty()) {
    console.Explain("'" + options.scene.string() + "' has no cameras; nothing was written");
    return kFailure;
  }
  runtime::Node* camera = ChosenCamera(cameras, chosen);
  if (result != 1) {
    if (!dialogFailed && camera && !chosen.frames && runtime::KeyRange(*camera).Empty()) {
      console.Explain("camera '" + camera->Name() + "' has no animation keys; give --frames START:END");
    }
    return kFailure;
  }
  const long long frames = chosen.frames ? static_cast<long long>(chosen.frames->end) - chosen.frames->start + 1
                                          : SampledFrames(runtime::KeyRange(*camera), scene.TicksPerFrame());
  console.Report("wrote '" + options.script.string() + "': camera '" + camera->Name() + "', " + std::to_string(frames) +
                 (frames == 1 ? " frame" : " frames") + " at " + std::to_string(scene.FrameRate()) + " fps, " +
                 (chosen.classic ? "classic" : "4.0") + " dialect");
  return kSuccess;
}

} // namespace cli
