#pragma once
// The host's module loader: opens a plug-in module, checks and attaches it, lists its classes and
// creates plug-in objects through their descriptors.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"
#include "host/sdk/Plugin.h"
#include "runtime/module/ModulePath.h"
#include "runtime/module/PluginObject.h"

namespace runtime {

/// One plug-in class of a module, as its descriptor answered when the module was opened.
struct PluginClass {
  /// Its index for LibClassDesc.
  int index = 0;
  std::string name;
  SClass_ID superClassId = 0;
  Class_ID classId;
  std::string category;
  /// Owned by the module; valid while the module is loaded.
  ClassDescriptor* descriptor = nullptr;
};

/// A loaded plug-in module. Opening the same file again while it is loaded shares the loaded
/// module, as the platform's loader does: DllMain sees one process attach and one detach.
class Module {
public:
  /// Opens `file` with dlopen, finds the six exports, refuses a module built for another plug-in
  /// interface version than HOST_PLUGIN_VERSION, gives it an instance handle, calls
  /// DllMain(instance, DLL_PROCESS_ATTACH, nullptr) and reads its class list.
  static base::Result<Module> Open(const std::filesystem::path& file = DefaultModulePath());

  Module(Module&&) noexcept = default;
  Module& operator=(Module&&) noexcept = default;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  /// Unloads, as Unload() does.
  ~Module() = default;

  bool IsLoaded() const { return library != nullptr; }
  /// The file as it was given to Open.
  const std::filesystem::path& File() const;
  /// The handle given to DllMain, through which FindModuleResource finds the module's resources.
  HINSTANCE Instance() const;
  /// LibDescription's text.
  std::string Description() const;
  /// LibVersion's answer.
  ULONG InterfaceVersion() const;
  /// CanAutoDefer's answer, as a flag.
  bool CanAutoDefer() const;
  const std::vector<PluginClass>& Classes() const;
  /// Why the module's resources could not be located; empty when they were (or there are none).
  const std::string& ResourceProblem() const;

  /// A new object of the first class with superclass SCENE_EXPORT_CLASS_ID (0xA20).
  base::Result<PluginObject<SceneExportPlugin>> CreateSceneExporter() const;
  /// A new object of the first class with superclass SCENE_IMPORT_CLASS_ID (0xA10).
  base::Result<PluginObject<SceneImportPlugin>> CreateSceneImporter() const;

  /// Lets go of the module. When no other Module or PluginObject holds it any more, DllMain gets
  /// DLL_PROCESS_DETACH, the instance handle is forgotten and the file is closed.
  void Unload() { library.reset(); }

private:
  explicit Module(std::shared_ptr<detail::LoadedLibrary> library) : library(std::move(library)) {}
  template <class T>
  base::Result<PluginObject<T>> Create(SClass_ID superClassId, const char* kind) const;

  std::shared_ptr<detail::LoadedLibrary> library;
};

} // namespace runtime
