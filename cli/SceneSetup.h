#pragma once
// Scene files into the host runtime, and the module into the host, for every command.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Console.h"
#include "cli/Options.h"
#include "formats/SceneFormat.h"
#include "runtime/util/Result.h"
#include "runtime/module/Module.h"
#include "runtime/scene/Scene.h"
#include "runtime/scene/SceneHost.h"

namespace cli {

using runtime::Error;
using runtime::Result;

/// A scene file (none for an empty scene) and the runtime scene built from it.
struct LoadedScene {
  std::unique_ptr<formats::LoadedFile> file;
  std::unique_ptr<runtime::Scene> scene;
};

/// Loads file in the format its content or name says (or, without one, starts an empty scene)
/// and builds the runtime scene from it; warnings about what the scene holds but the host does
/// not apply go to the console.
Result<LoadedScene> LoadScene(const std::optional<std::filesystem::path>& file, const SceneOptions& options,
                                    const Console& console);

/// Opens the module as the host does: given, or Tolvarin.dle beside the executable.
Result<runtime::Module> OpenModule(const GlobalOptions& options);

/// One module operation ready to run: the scene loaded, its host serving it (so it is the active
/// scene) and the plug-in object, created only once the scene is active because the object takes
/// its defaults from the active scene (the export's frame range is the scene's animation range).
/// Members are destroyed in reverse: the object, then the host, then the scene.
template <class Plugin>
struct Operation {
  LoadedScene loaded;
  std::unique_ptr<runtime::SceneHost> host;
  std::unique_ptr<runtime::PluginObject<Plugin>> plugin;

  runtime::Scene& Scene() { return *loaded.scene; }
};

/// Loads the scene file (or an empty scene), opens the module and creates its exporter or
/// importer over that scene. An Error says which of these failed and why.
Result<Operation<SceneExportPlugin>> PrepareExport(const std::filesystem::path& scene, const SceneOptions& options,
                                                         const GlobalOptions& global, const Console& console);
Result<Operation<SceneImportPlugin>> PrepareImport(const std::optional<std::filesystem::path>& scene,
                                                         const SceneOptions& options, const GlobalOptions& global,
                                                         const Console& console);

/// The nodes whose object is a camera at the scene's current time, in scene order: the cameras
/// the module's export lists.
std::vector<runtime::Node*> SceneCameras(runtime::Scene& scene);

/// Whether output names the existing file input (through links and other spellings); if so,
/// says that `what` (e.g. "the scene file") is never overwritten.
bool OverwritesInput(const Console& console, const std::filesystem::path& output, const std::filesystem::path& input,
                     const char* what);

/// "Rig/Camera01": the names from the top of the scene down to the node.
std::string NodePath(const runtime::Node& node);

} // namespace cli
