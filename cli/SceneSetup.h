#pragma once
// Scene files into the host runtime, and the module into the host, for every command.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Console.h"
#include "cli/Options.h"
#include "gltf/Document.h"
#include "gltf/Result.h"
#include "runtime/module/Module.h"
#include "runtime/scene/Scene.h"

namespace cli {

/// A scene file and the runtime scene built from it.
struct LoadedScene {
  gltf::Document document;
  std::unique_ptr<runtime::Scene> scene;
};

/// Loads file (or, without one, an empty document) and builds the runtime scene from it;
/// warnings about what the scene holds but the host does not apply go to the console.
gltf::Result<LoadedScene> LoadScene(const std::optional<std::filesystem::path>& file, const SceneOptions& options,
                                    const Console& console);

/// Opens the module as the host does: given, or Tolvarin.dle beside the executable.
gltf::Result<runtime::Module> OpenModule(const GlobalOptions& options);

/// The nodes whose object is a camera at the scene's current time, in scene order: the cameras
/// the module's export lists.
std::vector<runtime::Node*> SceneCameras(runtime::Scene& scene);

/// "Rig/Camera01": the names from the top of the scene down to the node.
std::string NodePath(const runtime::Node& node);

} // namespace cli
