/*
 * Loads plug-in modules with dlopen, attaches them and creates objects from their classes.
 * Module::Open resolves the exports, checks the interface version, registers an instance handle,
 * calls DllMain and reads the classes, in that order. What it learns sits in a LoadedLibrary
 * shared by the Module and its plug-in objects, whose destructor also cleans up when Open fails
 * halfway. A table of open libraries lets a second Open of the same file share the first one's
 * state.
 */
#include "runtime/module/Module.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "runtime/module/ElfFile.h"
#include "runtime/module/MappedSection.h"
#include "runtime/module/ModuleRegistry.h"

namespace runtime {
namespace detail {

/// One dlopen of a module file and everything the runtime learnt of it. Destroyed when the last
/// Module or PluginObject lets go of it.
class LoadedLibrary {
public:
  ~LoadedLibrary();

  std::filesystem::path file;
  void* handle = nullptr;
  // Null until the image is registered, which tells the destructor whether there is anything to
  // unregister.
  HINSTANCE instance = nullptr;
  // Set just before DllMain is called for the attach, so the destructor sends a detach only to a
  // module that was sent an attach.
  bool attached = false;
  LibDescriptionFn libDescription = nullptr;
  LibNumberClassesFn libNumberClasses = nullptr;
  LibClassDescFn libClassDesc = nullptr;
  LibVersionFn libVersion = nullptr;
  CanAutoDeferFn canAutoDefer = nullptr;
  DllMainFn dllMain = nullptr;
  std::vector<PluginClass> classes;
  std::string resourceProblem;
};

} // namespace detail

namespace {

using detail::LoadedLibrary;

/// Held while a module is opened or closed, as the platform's loader lock is; recursive because
/// a failed open closes the module it was opening.
std::recursive_mutex& LoaderMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

/// The modules open now, by their dlopen handle.
std::map<void*, std::weak_ptr<LoadedLibrary>>& OpenLibraries() {
  // Weak pointers, so that the table itself does not keep a module loaded.
  static std::map<void*, std::weak_ptr<LoadedLibrary>> libraries;
  return libraries;
}

// Pads to eight digits: 0xA20 becomes 0x00000A20.
std::string Hex8(ULONG value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

/// The function `name` if the module itself defines it; a definition in one of the libraries
/// the module depends on does not count.
template <class Fn>
bool FindExport(void* handle, const link_map* module, const char* name, Fn& out) {
  // dlsym on a handle also searches the module's dependencies, so dladdr1 is asked which object
  // holds the symbol. `out` is left alone on failure.
  void* symbol = ::dlsym(handle, name);
  Dl_info info{};
  link_map* owner = nullptr;
  if (symbol == nullptr || ::dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
      owner != module) {
    return false;
  }
  out = reinterpret_cast<Fn>(symbol);
  return true;
}

// Gathers all missing names before failing, so that one message lists them together, as in "lacks
// the exports LibVersion, DllMain".
std::optional<base::Error> FindExports(LoadedLibrary& library, const std::string& shown) {
  link_map* module = nullptr;
  if (::dlinfo(library.handle, RTLD_DI_LINKMAP, &module) != 0) {
    return base::Error{"module '" + shown + "' cannot be inspected: " + ::dlerror()};
  }
  std::string missing;
  int missingCount = 0;
  auto find = [&](const char* name, auto& slot) {
    if (!FindExport(library.handle, module, name, slot)) {
      missing += (missing.empty() ? "" : ", ") + std::string(name);
      ++missingCount;
    }
  };
  find("LibDescription", library.libDescription);
  find("LibNumberClasses", library.libNumberClasses);
  find("LibClassDesc", library.libClassDesc);
  find("LibVersion", library.libVersion);
  find("CanAutoDefer", library.canAutoDefer);
  find("DllMain", library.dllMain);
  if (missingCount > 0) {
    return base::Error{"module '" + shown + "' lacks the export" + (missingCount > 1 ? "s " : " ") + missing};
  }
  return std::nullopt;
}

// Calls into the module, so Open runs it only after a successful attach. A count of zero is
// accepted and leaves the list empty; a null descriptor fails the whole open.
std::optional<base::Error> ReadClasses(LoadedLibrary& library, const std::string& shown) {
  const int count = library.libNumberClasses();
  if (count < 0) {
    return base::Error{"module '" + shown + "' reports " + std::to_string(count) + " plug-in classes"};
  }
  auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
  for (int index = 0; index < count; ++index) {
    ClassDescriptor* descriptor = library.libClassDesc(index);
    if (descriptor == nullptr) {
      return base::Error{"module '" + shown + "' gives no class descriptor for index " + std::to_string(index) +
                     " of its " + std::to_string(count) + " classes"};
    }
    // The texts are copied into strings, with null read as empty. The descriptor pointer itself
    // still belongs to the module.
    library.classes.push_back(PluginClass{index, text(descriptor->ClassName()), descriptor->SuperClassId(),
                                          descriptor->ClassId(), text(descriptor->Category()), descriptor});
  }
  return std::nullopt;
}

} // namespace

// The order matters: DllMain gets its detach while the code is still mapped and the instance
// handle is still registered, and dlclose comes last.
detail::LoadedLibrary::~LoadedLibrary() {
  std::lock_guard lock(LoaderMutex());
  if (attached) {
    dllMain(instance, DLL_PROCESS_DETACH, nullptr);
  }
  if (instance != nullptr) {
    UnregisterModuleImage(instance);
  }
  // Erased before dlclose, since a later dlopen may give the same handle value to another module.
  OpenLibraries().erase(handle);
  ::dlclose(handle);
}

base::Result<Module> Module::Open(const std::filesystem::path& file) {
  const std::string shown = file.string();
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) {
    return base::Error{"module file '" + shown + "' does not exist"};
  }
  if (std::filesystem::is_directory(status)) {
    return base::Error{"module file '" + shown + "' is a folder"};
  }
  // An absolute path keeps dlopen from searching the library path for a bare file name.
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  // Has to come before dlopen, which touches mapped pages itself: a fault there would end the
  // process instead of returning an error.
  if (base::Status s = CheckSegmentsInFile(file); !s) {
    return base::Error{"'" + shown + "' is not a loadable module: " + s.error().message};
  }

  std::lock_guard lock(LoaderMutex());
  ::dlerror();
  // RTLD_NOW makes an unresolved function fail here and not at its first call. RTLD_LOCAL keeps
  // the export names, which are the same in every module, from being visible to other objects.
  void* handle = ::dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return base::Error{"'" + shown + "' is not a loadable module: " + (why != nullptr ? why : "unknown reason")};
  }
  // dlopen returns the same handle for an object that is already loaded and raises its reference
  // count. The existing LoadedLibrary owns one reference, so the extra one is given back at once.
  // An expired entry falls through and is replaced below.
  if (const auto open = OpenLibraries().find(handle); open != OpenLibraries().end()) {
    if (auto shared = open->second.lock()) {
      ::dlclose(handle);
      return Module(std::move(shared));
    }
  }

  // From here on, a failure unloads the module through the library's destructor.
  auto library = std::make_shared<LoadedLibrary>();
  library->file = file;
  library->handle = handle;
  OpenLibraries()[handle] = library;
  if (auto failure = FindExports(*library, shown)) {
    return *failure;
  }
  // Tested before DllMain or a class descriptor is used; LibVersion is the one export called on a
  // module that is turned away here.
  if (const ULONG version = library->libVersion(); version != HOST_PLUGIN_VERSION) {
    return base::Error{"module '" + shown + "' is built for plug-in interface version " + Hex8(version) +
                   ", this host accepts " + Hex8(HOST_PLUGIN_VERSION)};
  }
  // A failure here is only noted in `resourceProblem`, and the module opens with an empty resource
  // span. A module without the section gives an empty span and no problem text.
  auto resources = MappedSection(handle, ".rsrc");
  if (!resources) {
    library->resourceProblem = resources.error().message;
  }
  // Registered before the attach, because DllMain receives this handle and may look up resources
  // through it.
  library->instance =
      RegisterModuleImage(ModuleImage{absolute.string(), resources ? *resources : std::span<const std::uint8_t>{}});
  // As on the platform, a module that refuses the attach still gets the detach.
  library->attached = true;
  if (!library->dllMain(library->instance, DLL_PROCESS_ATTACH, nullptr)) {
    return base::Error{"module '" + shown + "' refused to attach: DllMain returned 0"};
  }
  // A failure from here on unloads an attached module, so DllMain sees the detach as well.
  if (auto failure = ReadClasses(*library, shown)) {
    return *failure;
  }
  return Module(std::move(library));
}

// This and the accessors below need a loaded module: after Unload or a move `library` is null,
// which IsLoaded tells.
const std::filesystem::path& Module::File() const { return library->file; }

HINSTANCE Module::Instance() const { return library->instance; }

std::string Module::Description() const {
  const char* text = library->libDescription();
  return text != nullptr ? text : "";
}

ULONG Module::InterfaceVersion() const { return library->libVersion(); }

bool Module::CanAutoDefer() const { return library->canAutoDefer() != 0; }

const std::vector<PluginClass>& Module::Classes() const { return library->classes; }

const std::string& Module::ResourceProblem() const { return library->resourceProblem; }

// The first class with the superclass decides: if it creates nothing, that is an error and later
// classes are not tried. `T` must be the type that the superclass id stands for, as the cast from
// void* cannot check it.
template <class T>
base::Result<PluginObject<T>> Module::Create(SClass_ID superClassId, const char* kind) const {
  const std::string shown = library->file.string();
  for (const PluginClass& pluginClass : library->classes) {
    if (pluginClass.superClassId != superClassId) {
      continue;
    }
    // The descriptor hands out its object as void*; for this superclass it is a T*.
    auto* object = static_cast<T*>(pluginClass.descriptor->Create(0));
    if (object == nullptr) {
      return base::Error{"class '" + pluginClass.name + "' of module '" + shown + "' created no object"};
    }
    // Passing `library` along keeps the module's code loaded for as long as the object lives, even
    // after the Module is unloaded.
    return PluginObject<T>(library, object);
  }
  return base::Error{"module '" + shown + "' offers no " + kind + " (superclass " + Hex8(superClassId) + ")"};
}

base::Result<PluginObject<SceneExportPlugin>> Module::CreateSceneExporter() const {
  return Create<SceneExportPlugin>(SCENE_EXPORT_CLASS_ID, "scene exporter");
}

base::Result<PluginObject<SceneImportPlugin>> Module::CreateSceneImporter() const {
  return Create<SceneImportPlugin>(SCENE_IMPORT_CLASS_ID, "scene importer");
}

} // namespace runtime
