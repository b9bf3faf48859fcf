/*
 * Turns a scene argument into a built runtime scene, and a loaded scene into a module operation
 * ready to run. Control goes from SceneSource, which opens the argument, to LoadScene, which picks
 * a format, reads the source, prints the reader's warnings and builds the runtime scene.
 * PrepareExport and PrepareImport then take that LoadedScene over and add a host and a plug-in
 * object through one shared template. Failures come back as errors for the caller to print; the
 * console gets warnings alone. The remaining functions answer questions about a source or scene,
 * such as which files it was read from.
 */
#include "cli/SceneSetup.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "base/Time.h"
#include "cli/StandardStreams.h"
#include "cli/Text.h"
#include "formats/SceneFormats.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/NodePath.h"
#include "scene/FrameRate.h"
#include "scene/SceneBuilder.h"
#include "script/ScriptReader.h"

namespace cli {
namespace {

/// For standard input that no signature names: the formats whose files have none, which only a
/// name tells, and how to give it where the command can.
std::string UnsignedFormatsHint(bool canName) {
  std::string unsigned_;
  for (const formats::SceneFormat* format : formats::AllFormats()) {
    // A format with a recogniser can be told from its bytes, so it is not listed. The test for
    // empty extensions also guards the front() below.
    if (format->recognises || format->extensions.empty()) continue;
    unsigned_ += (unsigned_.empty() ? "" : ", ") + std::string(format->extensions.front());
  }
  if (unsigned_.empty()) return {};
  // Takes the first listed extension without its dot: from ".abc, .def" the comma is at 4, so
  // substr(1, 3) gives "abc". With a single entry there is no comma and the rest of the string is
  // taken.
  const std::string example = unsigned_.substr(1, unsigned_.find(',') == std::string::npos ? std::string::npos
                                                                                             : unsigned_.find(',') - 1);
  if (!canName) return "; a file whose bytes do not show its format (" + unsigned_ + ") is read here only from a file";
  return "; a file whose bytes do not show its format (" + unsigned_ + ") needs it named: --format " + example;
}

// The create argument is a pointer to the Module member that makes the plug-in, so export and
// import share these steps and their order.
template <class Plugin>
Result<Operation<Plugin>> Prepare(LoadedScene loaded, const GlobalOptions& global,
                                  base::Result<runtime::PluginObject<Plugin>> (runtime::Module::*create)() const) {
  auto module = OpenModule(global);
  if (!module) return module.error();
  Operation<Plugin> operation;
  operation.loaded = std::move(loaded);
  // The scene is moved into operation first, and the host is built on that one. It lives on the
  // heap, so its address stays the same when operation is returned.
  operation.host = std::make_unique<runtime::SceneHost>(*operation.loaded.scene);
  auto plugin = ((*module).*create)();
  if (!plugin) return Error{plugin.error().message};
  operation.plugin = std::make_unique<runtime::PluginObject<Plugin>>(std::move(*plugin));
  return operation;
}

} // namespace

bool SourceIsScript(const formats::Source& source) {
  const std::span<const std::uint8_t> head = source.Head();
  return LooksLikeScript(head.data(), head.size());
}

std::string Quoted(const formats::Source& source) {
  return IsStandardStream(source.path) ? source.Name() : "'" + source.path.string() + "'";
}

Result<formats::Source> SceneSource(const std::filesystem::path& file) {
  std::error_code ignored;
  // With the error_code overload a path that cannot be examined counts as no folder instead of
  // throwing, and goes on to Open.
  if (!IsStandardStream(file) && std::filesystem::is_directory(file, ignored)) {
    return Error{"'" + file.string() + "' is a folder, not a scene file (tolvarin reads " + formats::ExtensionList(false) +
                 ")"};
  }
  return formats::Source::Open(file);
}

Result<LoadedScene> LoadScene(const std::optional<formats::Source>& source, const SceneOptions& options,
                              const Console& console) {
  LoadedScene loaded;
  scene::SceneDescription empty;
  if (source) {
    const bool fromStdin = IsStandardStream(source->path);
    // The format option applies to standard input alone; for a named file an empty string is
    // passed, whatever the option says.
    auto format = formats::FormatForReading(*source, fromStdin ? options.inputFormat : std::string());
    if (!format) {
      Error e = format.error();
      std::error_code ignored;
      if (!source->content && std::filesystem::is_directory(source->path, ignored)) {
        return Error{"'" + source->path.string() + "' is a folder, not a scene file (tolvarin reads " +
                     formats::ExtensionList(false) + ")"};
      }
      // The hint is added only when no format was named.
      if (fromStdin && options.inputFormat.empty()) e.message += UnsignedFormatsHint(options.takesInputFormat);
      if (SourceIsScript(*source)) {
        const std::string name = IsStandardStream(source->path) ? "-" : source->path.string();
        e.message += "; it is a VistaPro script, which becomes a camera in a scene with 'tolvarin import " + name +
                     " -o OUT.glb'";
      }
      return e;
    }
    // A stream is read to its end only once its first bytes name a format: a device named like a
    // scene (a link to /dev/zero) is refused from them, not after gigabytes.
    if (source->IsStream() && (*format)->recognises && !(*format)->recognises(source->Head())) {
      return Error{Quoted(*source) + " does not begin as a " + std::string((*format)->name) +
                   " file does; a stream is read only once its first bytes show its format"};
    }
    // The source is const, so it is completed on a copy. A stream whose format has no recogniser
    // also gets here, as there are no first bytes to test it by.
    formats::Source complete = *source;
    if (Status s = complete.Complete(); !s) return s.error();
    formats::ReadOptions read;
    read.framesPerSecond = options.framesPerSecond;
    read.animations = options.animations;
    read.defaultAspect = options.aspect;
    read.aspectGiven = options.aspectGiven;
    read.meshes = options.meshes;
    auto read_file = (*format)->read(complete, read);
    if (!read_file) return read_file.error();
    loaded.file = std::move(*read_file);
    for (const std::string& w : loaded.file->description.warnings) console.Warn(source->Name() + ": " + w);
    // The rate is the one in the description the reader returned, not the option itself, which was
    // only handed to the reader.
    loaded.rate = loaded.file->description.framesPerSecond;
  } else {
    // With no file to state a rate, the option decides it, or else the default.
    loaded.rate = options.framesPerSecond.value_or(base::kDefaultFramesPerSecond);
    empty = scene::EmptyScene(loaded.rate);
  }
  loaded.scene = std::make_unique<runtime::Scene>();
  if (base::Status s = scene::BuildScene(loaded.file ? loaded.file->description : empty, *loaded.scene); !s) {
    return source ? s.error().In(source->Name()) : s.error();
  }
  return loaded;
}

Result<LoadedScene> LoadSceneFile(const std::filesystem::path& file, const SceneOptions& options, const Console& console) {
  auto source = SceneSource(file);
  if (!source) return source.error();
  return LoadScene(*source, options, console);
}

Result<runtime::Module> OpenModule(const GlobalOptions& options) {
  auto module = options.module ? runtime::Module::Open(*options.module) : runtime::Module::Open();
  if (!module) return Error{"cannot load the module: " + module.error().message};
  return std::move(*module);
}

Result<Operation<SceneExportPlugin>> PrepareExport(LoadedScene loaded, const GlobalOptions& global) {
  return Prepare<SceneExportPlugin>(std::move(loaded), global, &runtime::Module::CreateSceneExporter);
}

Result<Operation<SceneImportPlugin>> PrepareImport(LoadedScene loaded, const GlobalOptions& global) {
  return Prepare<SceneImportPlugin>(std::move(loaded), global, &runtime::Module::CreateSceneImporter);
}

// A node counts by what its object evaluates to at the current time; one that evaluates to null is
// passed over.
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

std::string NodePath(const runtime::Node& node) { return runtime::NodePath(node, &DialogName); }

std::optional<std::filesystem::path> SameFileAs(const std::filesystem::path& output,
                                                std::span<const std::filesystem::path> files) {
  struct stat out{};
  // An output that does not exist yet cannot be one of the inputs. Otherwise stat follows links,
  // and equal device and inode numbers mean the same file however the paths are spelled.
  if (::stat(output.c_str(), &out) != 0) return std::nullopt;
  for (const std::filesystem::path& f : files) {
    struct stat in{};
    if (::stat(f.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) return f;
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> InputFiles(const LoadedScene& loaded) {
  std::vector<std::filesystem::path> files;
  if (!loaded.file) return files;
  // Standard input has no path to compare an output with, but the files its format listed are
  // still added. An empty scene gives an empty list.
  if (!IsStandardStream(loaded.file->path)) files.push_back(loaded.file->path);
  files.insert(files.end(), loaded.file->files.begin(), loaded.file->files.end());
  return files;
}

} // namespace cli
