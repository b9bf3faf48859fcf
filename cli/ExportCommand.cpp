#include <filesystem>
#include <system_error>

#include "cli/Commands.h"
#include "cli/DialogAnswers.h"
#include "cli/OperatorScope.h"
#include "cli/SceneSetup.h"
#include "runtime/scene/KeyRange.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/SceneHost.h"

namespace cli {
namespace {

/// The camera the dialog exports: the one named, else the first, as the dialog preselects it.
runtime::Node* ChosenCamera(runtime::Scene& scene, const ExportOptions& options) {
  for (runtime::Node* node : SceneCameras(scene)) {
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
  std::error_code ec;
  if (std::filesystem::exists(options.script, ec) && std::filesystem::equivalent(options.script, options.scene, ec)) {
    console.Error("'" + options.script.string() + "' is the scene file; the input is never overwritten");
    return kUsage;
  }
  auto loaded = LoadScene(options.scene, options.sceneOptions, console);
  if (!loaded) {
    console.Error(loaded.error().message);
    return kFailure;
  }
  auto module = OpenModule(global);
  if (!module) {
    console.Error(module.error().message);
    return kFailure;
  }
  auto exporter = module->CreateSceneExporter();
  if (!exporter) {
    console.Error(exporter.Error());
    return kFailure;
  }

  runtime::Scene& scene = *loaded->scene;
  runtime::SceneHost host(scene);
  int result = 0;
  OperatorScope scope(ExportDialogSteps(options));
  result = (*exporter)->DoExport(options.script.c_str(), &host.Export(), &host, 0, 0);

  for (const auto& failure : scope.Operator().Failures()) console.Explain(failure.error.message);
  runtime::Node* camera = ChosenCamera(scene, options);
  if (result != 1) {
    if (scope.Operator().Failures().empty() && camera && !options.frames && runtime::KeyRange(*camera).Empty()) {
      console.Explain("camera '" + camera->Name() + "' has no animation keys; give --frames START:END");
    }
    return kFailure;
  }
  if (camera && std::filesystem::exists(options.script, ec)) {
    const int tpf = scene.TicksPerFrame();
    const long long frames = options.frames ? options.frames->end - options.frames->start + 1
                                            : SampledFrames(runtime::KeyRange(*camera), tpf);
    console.Report("wrote '" + options.script.string() + "': camera '" + camera->Name() + "', " +
                   std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " at " +
                   std::to_string(scene.FrameRate()) + " fps, " + (options.classic ? "classic" : "4.0") + " dialect");
  }
  return kSuccess;
}

} // namespace cli
