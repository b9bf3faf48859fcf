#pragma once
// Scene files into the host runtime, and the module into the host, for every command.
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"
#include "cli/Console.h"
#include "cli/Options.h"
#include "formats/SceneFormat.h"
#include "runtime/module/Module.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/SceneHost.h"

namespace cli {

using base::Error;
using base::Result;
using base::Status;

/// A scene file argument opened once ("-": standard input), its first bytes read.
Result<formats::Source> SceneSource(const std::filesystem::path& file);

/// Whether the source's first bytes are a camera script as the import reads one (the script
/// layer's LooksLikeScript).
bool SourceIsScript(const formats::Source& source);

/// How messages name a scene: "'terrain.gltf'", or "standard input".
std::string Quoted(const formats::Source& source);

/// A scene file (none for an empty scene), the runtime scene built from it, and the file's rate.
struct LoadedScene {
  std::unique_ptr<formats::LoadedFile> file;
  std::unique_ptr<runtime::Scene> scene;
  /// The scene's frames a second as the file's times run (the host runs at its HostRate()).
  scene::FrameRate rate;
};

/// Reads source in the format its content or name says (or, without one, starts an empty scene)
/// and builds the runtime scene from it; what the scene holds but the host does not apply goes to
/// the console as warnings. A file in no format the tool reads says what it reads, and for a
/// script, how scripts are imported.
Result<LoadedScene> LoadScene(const std::optional<formats::Source>& source, const SceneOptions& options,
                              const Console& console);

/// LoadScene of the scene file argument file ("-" for standard input).
Result<LoadedScene> LoadSceneFile(const std::filesystem::path& file, const SceneOptions& options, const Console& console);

/// Opens the module as the host does: given, or the one installed with the tool.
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

/// Opens the module and creates its exporter or importer over the loaded scene, as it stands.
Result<Operation<SceneExportPlugin>> PrepareExport(LoadedScene loaded, const GlobalOptions& global);
Result<Operation<SceneImportPlugin>> PrepareImport(LoadedScene loaded, const GlobalOptions& global);

/// The nodes whose object is a camera at the scene's current time, in scene order: the cameras
/// the module's export lists.
std::vector<runtime::Node*> SceneCameras(runtime::Scene& scene);

/// "Rig/Camera01": the names from the top of the scene down to the node, each as the dialogs
/// show it (up to a NUL). Linear in the depth.
std::string NodePath(const runtime::Node& node);

/// The one of files that output names (through links and other spellings), if any.
std::optional<std::filesystem::path> SameFileAs(const std::filesystem::path& output,
                                                std::span<const std::filesystem::path> files);

/// Every file the loaded scene was read from: its own path and what its format listed.
std::vector<std::filesystem::path> InputFiles(const LoadedScene& loaded);

} // namespace cli
