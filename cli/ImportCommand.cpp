#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <set>
#include <string>
#include <system_error>
#include <variant>

#include "base/Time.h"
#include "cli/Commands.h"
#include "cli/DialogAnswers.h"
#include "cli/MemoryShortfall.h"
#include "base/ModuleTexts.h"
#include "cli/ModuleOutcome.h"
#include "cli/OperatorScope.h"
#include "cli/SceneSetup.h"
#include "cli/ScriptInput.h"
#include "cli/ScriptScan.h"
#include "cli/StandardStreams.h"
#include "cli/Text.h"
#include "formats/SceneFormats.h"
#include "geometry/CameraKeyRecord.h"
#include "runtime/scene/Node.h"
#include "scene/CameraSampler.h"

namespace cli {
namespace {

/// 1e+39 rather than the forty digits of std::to_string.
std::string Compact(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

/// Copies the file to standard output.
Status CopyToStandardOutput(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{"cannot read the scene written for standard output: " + std::string(std::strerror(errno))};
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  Status status;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    // A signal that arrives before any byte was read is no error; the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      status = Error{"cannot read the scene written for standard output: " + std::string(std::strerror(errno))};
      break;
    }
    if (n == 0) break;
    status = WriteStandardOutput(std::span(buffer.data(), static_cast<std::size_t>(n)));
    // Leaves by break, not return, so that the descriptor is closed on this path as well.
    if (!status) break;
  }
  ::close(fd);
  return status;
}

/// Writes the scene to out, or for standard output to a private file that is then copied there.
Status WriteScene(const formats::SceneFormat& format, formats::LoadedFile* base, const scene::CameraAnimation* camera,
                  const ImportOptions& options) {
  if (!IsStandardStream(options.output)) return format.write(base, camera, options.output);
  auto folder = PrivateFolder::Create();
  if (!folder) return folder.error();
  const std::filesystem::path staged = (*folder)->Guarded("standard-output" + options.format.value_or(""));
  // A failed write returns before a byte has gone to standard output, so its reader gets no part
  // of a broken scene.
  if (Status s = format.write(base, camera, staged); !s) return s;
  return CopyToStandardOutput(staged);
}

/// Why a script the module found invalid cannot be imported: the scan's finding, or a length
/// beyond the host's time.
std::string FormatCause(const ScriptFacts& facts, const ScriptInput& input, const scene::FrameRate& rate) {
  // The module opens a folder as a file and finds no lines in it.
  if (!input.Problem().empty()) return "cannot read " + input.Name() + ": " + input.Problem();
  if (!facts.formatFault.empty()) return facts.formatFault;
  const long long lastFrame = base::LastFrameInTicks(rate.TicksPerFrame());
  if (!base::FramesFitTicks(0, facts.dataLines - 1, rate.TicksPerFrame())) {
    return input.Name() + " has " + std::to_string(facts.dataLines) + " data lines, one frame each; at " + rate.Text() +
           " fps the host's 32-bit time ends at frame " + std::to_string(lastFrame) +
           " (a higher --fps, up to 4800, holds more frames; or split the script)";
  }
  return input.Name() + " is not a 4.0 script the module reads";
}


/// What the checks before the module's import settled: the format written, the script, and the
/// base scene as the module will see it.
struct PreparedImport {
  const formats::SceneFormat* format = nullptr;
  std::optional<ScriptInput> input;
  Operation<SceneImportPlugin> operation;
  scene::FrameRate rate;
  /// The base scene's top nodes and node names, before the module adds its camera.
  std::size_t nodesBefore = 0;
  std::set<std::string, std::less<>> namesBefore;
};

/// What the module's import gave and what was seen while it ran.
struct ImportRun {
  Observations seen;
  ScriptFacts scanned;
  /// The name given to the dialog: --name, or what the person typed; none for the proposed one.
  std::optional<std::string> typedName;
  std::vector<std::string> refusals;
  std::string terminalError;
};

/// The checks before the module runs: inputs never overwritten, the output's format, the script
/// opened, the base scene loaded, the module ready. An exit status when they end the command.
std::variant<PreparedImport, int> CheckImport(const ImportOptions& options, const GlobalOptions& global,
                                              const Console& console) {
  const bool toStdout = IsStandardStream(options.output);
  if (options.dialog && !DialogTerminalReady(console)) return kUsage;
  if (!toStdout) {
    if (!IsStandardStream(options.script) && SameFileAs(options.output, std::vector{options.script})) {
      console.Usage("'" + options.output.string() + "' is the script; the input is never overwritten", "import");
      return kUsage;
    }
    if (options.baseScene && !IsStandardStream(*options.baseScene) &&
        SameFileAs(options.output, std::vector{*options.baseScene})) {
      console.Usage("'" + options.output.string() + "' is the base scene; the input is never overwritten", "import");
      return kUsage;
    }
  }
  auto format = formats::FormatForWriting(toStdout ? std::filesystem::path("out" + options.format.value_or(""))
                                                   : options.output);
  if (!format) {
    console.Usage(format.error().What(), "import");
    return kUsage;
  }
  std::optional<formats::Source> baseSource;
  if (options.baseScene) {
    auto source = SceneSource(*options.baseScene);
    if (!source) {
      console.Error(source.error().What());
      return kFailure;
    }
    baseSource = std::move(*source);
  }
  auto loaded = LoadScene(baseSource, options.sceneOptions, console);
  if (!loaded) {
    console.Error(loaded.error().What());
    return kFailure;
  }
  if (!toStdout) {
    if (auto same = SameFileAs(options.output, InputFiles(*loaded))) {
      console.Usage("'" + options.output.string() + "' is '" + same->string() +
                    "', a file the base scene is read from; the input is never overwritten", "import");
      return kUsage;
    }
  }
  // A script read from a stream is held only as far as the rate the import runs at allows.
  auto input = ScriptInput::Open(options.script, loaded->rate);
  if (!input) {
    console.Error(input.error().What());
    return kFailure;
  }
  std::set<std::string, std::less<>> namesBefore;
  for (runtime::Node* node : loaded->scene->Nodes()) namesBefore.emplace(DialogName(node->Name()));

  auto operation = PrepareImport(std::move(*loaded), global);
  if (!operation) {
    console.Error(operation.error().What());
    return kFailure;
  }
  PreparedImport prepared{*format, std::nullopt, std::move(*operation), {}, 0, std::move(namesBefore)};
  prepared.input.emplace(std::move(*input));
  prepared.rate = prepared.operation.loaded.rate;
  prepared.nodesBefore = static_cast<std::size_t>(prepared.operation.Scene().Root().ChildCount());
  return prepared;
}

/// The module's import, its dialog answered from the flags or by the person, with the tool's look
/// at the script beside it.
ImportRun RunModuleImport(PreparedImport& prepared, const ImportOptions& options) {
  const ScriptInput& input = *prepared.input;
  // The tool's look at the script reads it beside the module's import rather than after it, on
  // the same bytes with a position of its own. Without a thread to spare it runs afterwards.
  const auto scan = [&input] {
    auto reader = input.Reader();
    return reader ? ScanScript(reader.get(), input.Name()) : ScriptFacts{};
  };
  std::future<ScriptFacts> facts;
  try {
    facts = std::async(std::launch::async, scan);
  } catch (const std::system_error&) {
    facts = std::async(std::launch::deferred, scan);
  }
  ImportRun run;
  run.typedName = options.name;
  {
    OperatorScope scope(ImportDialogSteps(options), options.dialog);
    Operation<SceneImportPlugin>& operation = prepared.operation;
    const int result = (*operation.plugin)->DoImport(input.ModulePath().c_str(), &operation.host->Import(),
                                                     operation.host.get(), 0);
    run.seen = scope.Observed(result);
    for (const auto& failure : scope.Operator().Failures()) run.refusals.push_back(failure.error.message);
    run.terminalError = scope.TerminalError();
    if (const auto* dialog = scope.FinalDialog()) run.typedName = TypedCameraName(*dialog);
  }
  // The importer's own copy of the keys is no longer needed once the camera is in the scene.
  prepared.operation.plugin.reset();
  run.scanned = facts.get();
  return run;
}

/// Why the module's import failed, from what was seen; the module's own message is already out.
void DiagnoseImportFailure(const PreparedImport& prepared, const ImportRun& run, const Console& console) {
  const ScriptInput& input = *prepared.input;
  switch (Classify(run.seen)) {
  case OperationEnd::Cancelled: console.Explain(kCancelledText); return;
  case OperationEnd::MessageShown: {
    const std::string& box = run.seen.boxes.back();
    if (box == kOpenErrorText) {
      console.Explain("cannot open " + input.Name() + ": " +
                      (input.Problem().empty() ? std::string("the module could not open it") : input.Problem()));
    } else if (box == kFormatErrorText) {
      console.Explain(FormatCause(run.scanned, input, prepared.rate));
    }
    return;
  }
  case OperationEnd::OutOfMemory: console.Explain("the import failed: " + MemoryCause()); return;
  case OperationEnd::Unexplained: {
    // After its dialog the module fails without a message only where it cannot hold the
    // script's keys, in a table of its own that the host does not see being allocated.
    const double bytes = static_cast<double>(run.scanned.dataLines) * sizeof(CameraKeyRecord);
    console.Explain("the import failed without a message from the module: it fails so when it cannot hold the "
                    "script's keys; " + input.Name() + " has " + std::to_string(run.scanned.dataLines) +
                    " data lines, which the module keeps in memory at " + std::to_string(sizeof(CameraKeyRecord)) +
                    " bytes each (" + Size(bytes) + ") besides the camera's key tracks; free memory or split the "
                    "script");
    return;
  }
  case OperationEnd::Succeeded:
  case OperationEnd::AnswerRefused:
  case OperationEnd::TerminalFailed:
  case OperationEnd::DialogFailed: return; // said already, by the refusal, the terminal or the host
  }
}

/// The scene with the module's new camera, written out.
int WriteImportedScene(PreparedImport& prepared, const ImportRun& run, const ImportOptions& options,
                       const Console& console) {
  const ScriptInput& input = *prepared.input;
  const bool toStdout = IsStandardStream(options.output);
  const std::string outName = toStdout ? std::string("standard output") : "'" + options.output.string() + "'";
  for (const std::string& w : run.scanned.warnings) console.Warn(w);
  runtime::Scene& host = prepared.operation.Scene();
  runtime::Node* camera = static_cast<std::size_t>(host.Root().ChildCount()) > prepared.nodesBefore
                              ? host.Root().Child(host.Root().ChildCount() - 1)
                              : nullptr;
  if (!camera) {
    console.Warn(input.Name() + " holds no data lines; no camera was made");
    if (Status s = WriteScene(*prepared.format, prepared.operation.loaded.file.get(), nullptr, options); !s) {
      console.Error(s.error().What());
      return kFailure;
    }
    console.Report("wrote " + outName + ": the scene without a new camera");
    return kSuccess;
  }
  if (const auto& bad = run.scanned.nonFinite) {
    console.Error(input.Name() + " data line " + std::to_string(bad->dataLine) + ", field " +
                  std::to_string(bad->field) + ": the value is not a finite single-precision number (it reads as " +
                  Compact(bad->value) + "); nothing was written");
    return kFailure;
  }
  // The module cuts the typed name after its bytes, which may fall inside a character; the scene
  // gets valid UTF-8, so an incomplete character at the end goes.
  const std::string name(WithoutIncompleteTail(DialogName(camera->Name())));
  if (run.typedName && run.typedName->size() > static_cast<std::size_t>(kCameraNameBytes)) {
    console.Warn("camera name cut to " + std::to_string(kCameraNameBytes) + " bytes: '" + name + "'");
  }
  if (prepared.namesBefore.count(name) > 0) {
    console.Warn("the base scene already has a node named '" + name +
                 "'; the new camera has the same name (give another with --name)");
  }
  camera->SetName(name);
  auto animation = scene::SampleCamera(*camera, options.sceneOptions.aspect, prepared.format->writeAxes, prepared.rate,
                                       options.startFrame);
  if (!animation) {
    console.Error(animation.error().What());
    return kFailure;
  }
  if (const long long key = scene::FirstNonFiniteKey(*animation); key >= 0) {
    console.Error(input.Name() + " data line " + std::to_string(key + 1) +
                  ": the camera's transform there is not finite; nothing was written");
    return kFailure;
  }
  // Told of the base as read: the write adds the camera to it.
  const std::string placement = prepared.format->cameraPlacement
                                    ? prepared.format->cameraPlacement(prepared.operation.loaded.file.get())
                                    : std::string();
  if (Status s = WriteScene(*prepared.format, prepared.operation.loaded.file.get(), &*animation, options); !s) {
    console.Error(s.error().What());
    return kFailure;
  }
  if (!prepared.format->writesAspect && !options.sceneOptions.aspectGiven) {
    console.Warn(outName +
                 " keeps the vertical field of view and no aspect; it was written for a 4:3 picture: give the "
                 "render's width and height with --aspect W:H (such as --aspect 16:9 for 1920x1080)");
  }
  const std::size_t keys = animation->times.size();
  const scene::FrameRate& rate = prepared.rate;
  const auto frameOf = [&](float seconds) { return std::to_string(std::llround(seconds * rate.PerSecond())); };
  console.Report("wrote " + outName + ": camera '" + animation->name + "' with " + std::to_string(keys) +
                 (keys == 1 ? " key" : " keys") + " at " + rate.Text() + " fps, " +
                 (keys == 1 ? "frame " + frameOf(animation->times.front())
                            : "frames " + frameOf(animation->times.front()) + " to " + frameOf(animation->times.back())) +
                 (placement.empty() ? std::string() : "; " + placement));
  return kSuccess;
}

} // namespace

int RunImport(const ImportOptions& options, const GlobalOptions& global) {
  const Console console(global.quiet, IsStandardStream(options.output));
  auto checked = CheckImport(options, global, console);
  if (const int* status = std::get_if<int>(&checked)) return *status;
  PreparedImport& prepared = std::get<PreparedImport>(checked);
  const ImportRun run = RunModuleImport(prepared, options);
  for (const std::string& refusal : run.refusals) console.Explain(refusal);
  if (!run.terminalError.empty()) console.Error(run.terminalError);
  if (run.seen.result != 1) {
    DiagnoseImportFailure(prepared, run, console);
    return kFailure;
  }
  return WriteImportedScene(prepared, run, options, console);
}

} // namespace cli
