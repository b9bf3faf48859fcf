#include "cli/SceneSetup.h"

#include <system_error>

#include "formats/SceneFormats.h"
#include "scene/FrameRate.h"
#include "scene/SceneBuilder.h"
#include "runtime/scene/Node.h"

namespace cli {

Result<LoadedScene> LoadScene(const std::optional<std::filesystem::path>& file, const SceneOptions& options,
                               const Console& console) {
  LoadedScene loaded;
  scene::SceneDescription empty;
  if (file) {
    const formats::Source source{*file, std::nullopt};
    auto format = formats::FormatForReading(source);
    if (!format) return format.error();
    formats::ReadOptions read;
    read.framesPerSecond = options.framesPerSecond;
    read.animation = options.animation;
    read.defaultAspect = options.aspect;
    read.meshes = options.meshes;
    auto read_file = (*format)->read(source, read);
    if (!read_file) return read_file.error();
    loaded.file = std::move(*read_file);
    for (const std::string& w : loaded.file->description.warnings) console.Warn(file->string() + ": " + w);
  } else {
    empty = scene::EmptyScene(options.framesPerSecond.value_or(scene::kDefaultRate));
  }
  loaded.scene = std::make_unique<runtime::Scene>();
  if (runtime::Status s = scene::BuildScene(loaded.file ? loaded.file->description : empty, *loaded.scene); !s) {
    return file ? s.error().In(file->string()) : s.error();
  }
  return loaded;
}

Result<runtime::Module> OpenModule(const GlobalOptions& options) {
  auto module = options.module ? runtime::Module::Open(*options.module) : runtime::Module::Open();
  if (!module) return Error{"cannot load the module: " + module.error().message};
  return std::move(*module);
}

namespace {

template <class Plugin>
Result<Operation<Plugin>> Prepare(const std::optional<std::filesystem::path>& file, const SceneOptions& options,
                                        const GlobalOptions& global, const Console& console,
                                        runtime::Result<runtime::PluginObject<Plugin>> (runtime::Module::*create)() const) {
  auto loaded = LoadScene(file, options, console);
  if (!loaded) return loaded.error();
  auto module = OpenModule(global);
  if (!module) return module.error();
  Operation<Plugin> operation;
  operation.loaded = std::move(*loaded);
  operation.host = std::make_unique<runtime::SceneHost>(*operation.loaded.scene);
  auto plugin = ((*module).*create)();
  if (!plugin) return Error{plugin.error().message};
  operation.plugin = std::make_unique<runtime::PluginObject<Plugin>>(std::move(*plugin));
  return operation;
}

} // namespace

Result<Operation<SceneExportPlugin>> PrepareExport(const std::filesystem::path& scene, const SceneOptions& options,
                                                         const GlobalOptions& global, const Console& console) {
  return Prepare<SceneExportPlugin>(scene, options, global, console, &runtime::Module::CreateSceneExporter);
}

Result<Operation<SceneImportPlugin>> PrepareImport(const std::optional<std::filesystem::path>& scene,
                                                         const SceneOptions& options, const GlobalOptions& global,
                                                         const Console& console) {
  return Prepare<SceneImportPlugin>(scene, options, global, console, &runtime::Module::CreateSceneImporter);
}

std::vector<runtime::Node*> SceneCameras(runtime::Scene& scene) {
  std::vector<runtime::Node*> cameras;
  const TimeValue now = scene.CurrentTime();
  scene.ForEachNode([&](runtime::Node& node) {
    SceneObject* object = node.EvaluateObject(now);
    if (object && object->GetSuperClassId() == CAMERA_CLASS_ID) cameras.push_back(&node);
    return true;
  });
  return cameras;
}

bool OverwritesInput(const Console& console, const std::filesystem::path& output, const std::filesystem::path& input,
                     const char* what) {
  std::error_code ec;
  if (!std::filesystem::exists(output, ec) || !std::filesystem::exists(input, ec) ||
      !std::filesystem::equivalent(output, input, ec)) {
    return false;
  }
  console.Error("'" + output.string() + "' is " + what + "; the input is never overwritten");
  return true;
}

std::string NodePath(const runtime::Node& node) {
  std::string path = node.Name();
  for (const runtime::Node* p = node.Parent(); p != nullptr; p = p->Parent()) path = p->Name() + "/" + path;
  return path;
}

} // namespace cli
