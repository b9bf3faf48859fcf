#include <cmath>
#include <cstdio>

#include "cli/Commands.h"
#include "cli/SceneSetup.h"
#include "runtime/scene/KeyRange.h"
#include "runtime/scene/Node.h"

namespace cli {

int RunCameras(const CamerasOptions& options, const GlobalOptions& global) {
  const Console console(global.quiet);
  auto loaded = LoadScene(options.scene, options.sceneOptions, console);
  if (!loaded) {
    console.Error(loaded.error().What());
    return kFailure;
  }
  runtime::Scene& scene = *loaded->scene;
  const int tpf = scene.TicksPerFrame();
  const std::vector<runtime::Node*> cameras = SceneCameras(scene);
  for (runtime::Node* node : cameras) {
    auto* camera = static_cast<CameraObject*>(node->EvaluateObject(scene.CurrentTime()));
    const double fovDegrees = camera->GetFov(scene.CurrentTime()) * 180.0 / M_PI;
    const Interval keys = runtime::KeyRange(*node);
    char line[160];
    if (keys.Empty()) {
      std::snprintf(line, sizeof line, "fov %6.2f deg  no animation keys", fovDegrees);
    } else {
      std::snprintf(line, sizeof line, "fov %6.2f deg  keys at frames %d to %d", fovDegrees, keys.Start() / tpf,
                    keys.End() / tpf);
    }
    std::printf("%s  path %s  %s\n", node->Name().c_str(), NodePath(*node).c_str(), line);
  }
  if (cameras.empty()) console.Explain("'" + options.scene.string() + "' has no cameras");
  return kSuccess;
}

} // namespace cli
