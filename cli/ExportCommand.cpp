#include <filesystem>
#include <variant>

#include "base/Angles.h"
#include "base/FrameWalk.h"
#include "base/ModuleTexts.h"
#include "base/Time.h"
#include "cli/CameraList.h"
#include "cli/Commands.h"
#include "cli/DialogAnswers.h"
#include "cli/FiniteSamples.h"
#include "cli/MemoryShortfall.h"
#include "cli/ModuleOutcome.h"
#include "cli/OperatorScope.h"
#include "cli/OutputProbe.h"
#include "cli/SceneSetup.h"
#include "cli/StandardStreams.h"
#include "cli/Text.h"
#include "formats/SceneFormats.h"
#include "runtime/scene/KeyRange.h"
#include "runtime/scene/Node.h"
#include "scene/CameraFov.h"

namespace cli {
namespace {

/// The keys of the node's ancestors' own transforms, in ticks; empty when none moves.
Interval AncestorKeys(runtime::Node& node) {
  // Walks up from the parent, so the node's own keys are left out, and joins what it finds:
  // ancestors with keys at 0 to 320 and 160 to 960 give 0 to 960.
  Interval keys;
  keys.SetEmpty();
  for (runtime::Node* p = node.Parent(); p != nullptr; p = p->Parent()) {
    if (p->Transform() == nullptr) continue;
    const Interval own = runtime::KeyRange(*p->Transform(), SCOPE_DOCLOSED | SCOPE_SUBANIM);
    if (own.Empty()) continue;
    // The first range found replaces the empty one instead of being joined with it, since the ends
    // of an empty interval are no real times.
    keys = keys.Empty() ? own
                        : Interval(std::min(keys.Start(), own.Start()), std::max(keys.End(), own.End()));
  }
  return keys;
}

/// Whether the output's extension is a scene file's: the export writes a script whatever the name.
bool NamesASceneFile(const std::filesystem::path& out) {
  if (!formats::FormatForWriting(out)) {
    const formats::Source source{out, std::vector<std::uint8_t>{}};
    // An empty content has no signature: only the extension decides.
    return formats::FormatForReading(source).ok();
  }
  return true;
}

/// Widens the scene's animation range to cover frames, as the host's user would before exporting,
/// so that the dialog's spinners reach them. False when the frames lie beyond the host's time.
bool CoverFrames(runtime::Scene& scene, const FrameRange& frames) {
  const long long tpf = scene.TicksPerFrame();
  if (!base::FramesFitTicks(frames.first, frames.last, tpf)) return false;
  const long long lo = frames.first * tpf, hi = frames.last * tpf;
  const Interval range = scene.AnimRange();
  const Interval wider(static_cast<TimeValue>(std::min<long long>(lo, range.Start())),
                       static_cast<TimeValue>(std::max<long long>(hi, range.End())));
  return scene.SetAnimRange(wider).ok();
}

/// What the checks before the module's export settled: the scene as the module will see it, its
/// cameras and the one the flags chose, and where the script goes.
struct PreparedExport {
  std::string sceneName;
  scene::FrameRate rate;
  std::vector<ListedCamera> cameras;
  /// The index of the camera the flags chose: the first without --camera, and in a scene
  /// without cameras, none (cameras is empty).
  std::size_t camera = 0;
  /// The dialog's line to select, for --camera.
  std::optional<CameraLine> line;
  /// Whether --frames lie within the host's time (the scene's range was widened to them).
  bool framesReachable = true;
  Operation<SceneExportPlugin> operation;
  /// For standard output: the pipe the module writes to, relayed.
  std::unique_ptr<OutputRelay> relay;
  /// The path the module writes: the script, or the relay's pipe.
  std::filesystem::path target;
};

/// What the module's export gave and what was seen while it ran.
struct ExportRun {
  Observations seen;
  /// What the dialog was answered with: the flags, or what the person chose.
  ExportOptions chosen;
  /// The camera exported: the one chosen, or the line the person selected.
  std::size_t camera = 0;
  std::vector<std::string> refusals;
  std::string terminalError;
  Status relayed;
};

/// The checks before the module runs: inputs never overwritten, the scene loaded, the camera
/// found, the frames reachable, the module ready. An exit status when they end the command.
std::variant<PreparedExport, int> CheckExport(const ExportOptions& options, const GlobalOptions& global,
                                              const Console& console) {
  const bool toStdout = IsStandardStream(options.script);
  if (!toStdout && !IsStandardStream(options.scene) && SameFileAs(options.script, std::vector{options.scene})) {
    console.Usage("'" + options.script.string() + "' is the scene file; the input is never overwritten", "export");
    return kUsage;
  }
  if (options.noFocalLength && !options.classic) {
    console.Warn("--no-focal-length changes nothing in a 4.0 script, which has no focal length; add --classic for "
                 "the classic dialect");
  }
  if (!toStdout && NamesASceneFile(options.script)) {
    console.Warn("'" + options.script.string() + "' will hold a VistaPro script, not a scene: export writes scripts "
                 "(name it .scr; 'tolvarin import' writes scenes)");
  }
  if (options.dialog && !DialogTerminalReady(console)) return kUsage;
  auto source = SceneSource(options.scene);
  if (!source) {
    console.Error(source.error().What());
    return kFailure;
  }
  auto loaded = LoadScene(*source, options.sceneOptions, console);
  if (!loaded) {
    console.Error(loaded.error().What());
    return kFailure;
  }
  if (!toStdout) {
    const std::vector<std::filesystem::path> inputs = InputFiles(*loaded);
    if (SameFileAs(options.script, inputs)) {
      console.Usage("'" + options.script.string() + "' is a file the scene " +
                    Quoted(*source) + " is read from; the input is never overwritten", "export");
      return kUsage;
    }
  }
  std::vector<ListedCamera> cameras = ListCameras(*loaded);
  std::size_t chosen = 0;
  std::optional<CameraLine> line;
  if (options.camera && !cameras.empty()) {
    auto choice = ChooseCamera(cameras, *options.camera);
    if (!choice) {
      console.Error(choice.error().What());
      return kFailure;
    }
    chosen = choice->index;
    const ListedCamera& camera = cameras[chosen];
    if (!choice->alsoNamed.empty()) {
      std::vector<ListedCamera> named{camera};
      for (std::size_t i : choice->alsoNamed) named.push_back(cameras[i]);
      console.Warn(std::to_string(named.size()) + " cameras are named '" + *options.camera + "' (" +
                   CameraNames(named) + "); exporting the first, as the dialog selects it; give a path or #N for "
                                        "another");
    }
    line = CameraLine{camera.number - 1, std::string(DialogName(camera.node->Name()))};
  }
  if (!cameras.empty() && cameras[chosen].description && !cameras[chosen].description->perspective) {
    const ListedCamera& camera = cameras[chosen];
    console.Warn("camera '" + camera.path + "' is orthographic; the script gets a perspective view from its place, " +
                 (options.classic ? "with the field of view of its width at its target distance (" +
                                        std::to_string(static_cast<int>(camera.description->fov * 180.0 / base::kPi + 0.5)) +
                                        " degrees)"
                                  : std::string("as a 4.0 script has no field of view")));
  }
  const bool framesReachable = !options.frames || CoverFrames(*loaded->scene, *options.frames);
  const scene::FrameRate rate = loaded->rate;

  auto operation = PrepareExport(std::move(*loaded), global);
  if (!operation) {
    console.Error(operation.error().What());
    return kFailure;
  }
  // Every value is checked before the module writes one: the camera the flags choose, or in the
  // dialog, where the person chooses, every camera.
  {
    const SampledValues values{options.classic, options.classic && !options.noFocalLength};
    const int tpf = operation->Scene().TicksPerFrame();
    for (std::size_t i = 0; i < cameras.size(); ++i) {
      if (!options.dialog && i != chosen) continue;
      const ListedCamera& entry = cameras[i];
      const Interval ticks = options.frames && framesReachable
                                 ? Interval(options.frames->first * tpf, options.frames->last * tpf)
                                 : runtime::KeyRange(*entry.node);
      if (Status s = CheckSamplesFinite(*entry.node, entry.path, ticks, tpf, values); !s) {
        console.Error(s.error().What());
        return kFailure;
      }
    }
  }
  PreparedExport prepared{Quoted(*source),  rate, std::move(cameras), chosen, std::move(line), framesReachable,
                          std::move(*operation), nullptr, options.script};
  if (toStdout) {
    auto started = OutputRelay::Start();
    if (!started) {
      console.Error(started.error().What());
      return kFailure;
    }
    prepared.relay = std::move(*started);
    prepared.target = prepared.relay->Path();
  }
  return prepared;
}

/// The module's export, its dialog answered from the flags or by the person.
ExportRun RunModuleExport(PreparedExport& prepared, const ExportOptions& options) {
  ExportRun run;
  run.chosen = options;
  run.camera = prepared.camera;
  {
    OperatorScope scope(ExportDialogSteps(options, prepared.line), options.dialog);
    Operation<SceneExportPlugin>& operation = prepared.operation;
    const int result = (*operation.plugin)->DoExport(prepared.target.c_str(), &operation.host->Export(),
                                                     operation.host.get(), 0, 0);
    run.seen = scope.Observed(result);
    for (const auto& failure : scope.Operator().Failures()) run.refusals.push_back(failure.error.message);
    run.terminalError = scope.TerminalError();
    if (const auto* dialog = scope.FinalDialog()) {
      run.chosen = ExportAnswers(*dialog, options);
      const int picked = SelectedCameraLine(*dialog);
      if (picked >= 0 && static_cast<std::size_t>(picked) < prepared.cameras.size()) {
        run.camera = static_cast<std::size_t>(picked);
      }
    }
  }
  if (prepared.relay) run.relayed = prepared.relay->Finish();
  return run;
}

/// Why a camera without keys of its own gave no frames, and what to do: on the command line a
/// flag, in the dialog the controls.
std::string NoKeysCause(const ListedCamera& camera, runtime::Scene& scene, bool inDialog) {
  const Interval parents = AncestorKeys(*camera.node);
  const int tpf = scene.TicksPerFrame();
  if (!parents.Empty()) {
    const int first = parents.Start() / tpf, last = (parents.End() + tpf - 1) / tpf;
    const std::string frames = std::to_string(first) + (inDialog ? " to " : ":") + std::to_string(last);
    return "camera '" + camera.path + "' has no keys of its own; its parents are animated (keys at frames " +
           std::to_string(first) + " to " + std::to_string(last) + "): " +
           (inDialog ? "untick Use camera keys and set frames " : "give --frames ") + frames;
  }
  return "camera '" + camera.path + "' has no animation keys, so there are no frames to write; " +
         (inDialog ? "untick Use camera keys and set the frames" : "give --frames START:END");
}

/// Why the module's export failed, from what was seen; the module's own message is already out.
void DiagnoseExportFailure(PreparedExport& prepared, const ExportRun& run, const ExportOptions& options,
                           const Console& console) {
  runtime::Scene& scene = prepared.operation.Scene();
  const bool toStdout = IsStandardStream(options.script);
  switch (Classify(run.seen)) {
  case OperationEnd::AnswerRefused:
    if (run.chosen.frames && !prepared.framesReachable) {
      console.Explain("at " + prepared.rate.Text() + " fps the host's time holds frames " +
                      std::to_string(base::FirstFrameInTicks(scene.TicksPerFrame())) + " to " +
                      std::to_string(base::LastFrameInTicks(scene.TicksPerFrame())));
    }
    return;
  case OperationEnd::Cancelled: console.Explain(kCancelledText); return;
  case OperationEnd::MessageShown: {
    const std::string& box = run.seen.boxes.back();
    if (box == kCreateErrorText) {
      console.Explain(toStdout ? "cannot write to standard output" : WhyNotCreated(options.script));
    } else if (box == kWriteErrorText) {
      const ListedCamera& camera = prepared.cameras[run.camera];
      if (!run.chosen.frames && runtime::KeyRange(*camera.node).Empty()) {
        console.Explain(NoKeysCause(camera, scene, options.dialog));
      } else if (toStdout) {
        console.Explain(run.relayed ? "cannot write to standard output" : run.relayed.error().message);
      } else {
        console.Explain(WhyNotWritten(options.script));
      }
    }
    return;
  }
  case OperationEnd::OutOfMemory: console.Explain("the export failed: " + MemoryCause()); return;
  case OperationEnd::Unexplained:
    console.Explain("the export failed without a message from the module, and the host saw no dialog cancelled and "
                    "no allocation fail");
    return;
  case OperationEnd::Succeeded:
  case OperationEnd::TerminalFailed:
  case OperationEnd::DialogFailed: return; // said already, by the terminal's error or the host's report
  }
}

/// The exit status of a run, with what went wrong or what was written.
int DiagnoseExport(PreparedExport& prepared, const ExportRun& run, const ExportOptions& options,
                   const Console& console) {
  for (const std::string& refusal : run.refusals) console.Explain(refusal);
  if (!run.terminalError.empty()) console.Error(run.terminalError);
  // The module counts a scene without cameras as a success after its message; for the command
  // it is a failure, since the script asked for was not written.
  if (prepared.cameras.empty()) {
    console.Explain(prepared.sceneName + " has no cameras" + NoCamerasHint(prepared.operation.loaded) +
                    "; nothing was written");
    return kFailure;
  }
  if (run.seen.result != 1) {
    DiagnoseExportFailure(prepared, run, options, console);
    return kFailure;
  }
  if (!run.relayed) {
    console.Error(run.relayed.error().message);
    return kFailure;
  }
  const ListedCamera& camera = prepared.cameras[run.camera];
  const int tpf = prepared.operation.Scene().TicksPerFrame();
  const Interval ownKeys = runtime::KeyRange(*camera.node);
  // The walk the module took: the frames asked for, else whole frames on from the first key.
  const base::FrameWalk walk = run.chosen.frames ? base::WalkFrames(run.chosen.frames->first, run.chosen.frames->last, tpf)
                               : ownKeys.Empty()  ? base::FrameWalk{}
                                                  : base::WalkKeys(ownKeys.Start(), ownKeys.End(), tpf);
  const long long frames = walk.Count();
  const long long first = walk.FirstFrame();
  // A 4.0 script does not say which frame its first line is, and the import needs it to put the
  // keys back (a classic script's blocks carry their frame labels).
  const std::string where = run.chosen.classic ? std::string()
                            : first <= 0       ? "; its first line is frame " + std::to_string(first)
                                               : "; its first line is frame " + std::to_string(first) +
                                                   " ('tolvarin import --start-frame " + std::to_string(first) +
                                                   "' puts it back there)";
  const bool toStdout = IsStandardStream(options.script);
  const std::string outName = toStdout ? std::string("standard output") : "'" + options.script.string() + "'";
  console.Report("wrote " + outName + ": camera '" + camera.node->Name() + "', " + std::to_string(frames) +
                 (frames == 1 ? " frame" : " frames") + " at " + prepared.rate.Text() + " fps, " +
                 (run.chosen.classic ? "classic" : "4.0") + " dialect" + where);
  return kSuccess;
}

} // namespace

int RunExport(const ExportOptions& options, const GlobalOptions& global) {
  const Console console(global.quiet, IsStandardStream(options.script));
  auto checked = CheckExport(options, global, console);
  if (const int* status = std::get_if<int>(&checked)) return *status;
  PreparedExport& prepared = std::get<PreparedExport>(checked);
  const ExportRun run = RunModuleExport(prepared, options);
  return DiagnoseExport(prepared, run, options, console);
}

} // namespace cli
