#include <filesystem>

#include "base/Angles.h"
#include "base/Time.h"
#include "cli/CameraList.h"
#include "cli/Commands.h"
#include "cli/DialogAnswers.h"
#include "cli/MemoryShortfall.h"
#include "cli/ModuleMessages.h"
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

/// Frames the export samples in key mode: from the key range's start, whole frames on.
long long SampledFrames(const Interval& range, int tpf) {
  return range.Empty() ? 0 : (static_cast<long long>(range.End()) - range.Start()) / tpf + 1;
}

/// The frame the export samples first in key mode: the key range's start (frames are counted
/// from the scene's time 0, rounded down where the first key lies between frames).
long long FirstSampledFrame(const Interval& range, int tpf) {
  if (range.Empty()) return 0;
  const long long start = range.Start();
  return start >= 0 ? start / tpf : -((-start + tpf - 1) / tpf);
}

/// The keys of the node's ancestors' own transforms, in ticks; empty when none moves.
Interval AncestorKeys(runtime::Node& node) {
  Interval keys;
  keys.SetEmpty();
  for (runtime::Node* p = node.Parent(); p != nullptr; p = p->Parent()) {
    if (p->Transform() == nullptr) continue;
    const Interval own = runtime::KeyRange(*p->Transform(), SCOPE_DOCLOSED | SCOPE_SUBANIM);
    if (own.Empty()) continue;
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
  if (!base::FramesFitTicks(frames.start, frames.end, tpf)) return false;
  const long long lo = frames.start * tpf, hi = frames.end * tpf;
  const Interval range = scene.AnimRange();
  const Interval wider(static_cast<TimeValue>(std::min<long long>(lo, range.Start())),
                       static_cast<TimeValue>(std::max<long long>(hi, range.End())));
  return scene.SetAnimRange(wider).ok();
}

} // namespace

int RunExport(const ExportOptions& options, const GlobalOptions& global) {
  const bool toStdout = IsStandardStream(options.script);
  const Console console(global.quiet, toStdout);
  if (!toStdout && !IsStandardStream(options.scene) && SameFileAs(options.script, std::vector{options.scene})) {
    console.Error("'" + options.script.string() + "' is the scene file; the input is never overwritten");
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
      console.Error("'" + options.script.string() + "' is a file the scene " +
                    Quoted(*source) + " is read from; the input is never overwritten");
      return kUsage;
    }
  }
  const scene::FrameRate rate = loaded->rate;
  const std::vector<CameraEntry> cameras = ListCameras(*loaded);
  std::optional<CameraLine> line;
  const CameraEntry* camera = cameras.empty() ? nullptr : &cameras.front();
  if (options.camera && !cameras.empty()) {
    auto choice = ChooseCamera(cameras, *options.camera);
    if (!choice) {
      console.Error(choice.error().What());
      return kFailure;
    }
    camera = &cameras[choice->index];
    if (!choice->alsoNamed.empty()) {
      std::vector<CameraEntry> named{*camera};
      for (std::size_t i : choice->alsoNamed) named.push_back(cameras[i]);
      console.Warn(std::to_string(named.size()) + " cameras are named '" + *options.camera + "' (" +
                   CameraNames(named) + "); exporting the first, as the dialog selects it; give a path or #N for "
                                        "another");
    }
    line = CameraLine{camera->number - 1, std::string(DialogName(camera->node->Name()))};
  }
  if (camera && camera->description && !camera->description->perspective) {
    console.Warn("camera '" + camera->path + "' is orthographic; the script gets a perspective view from its place, " +
                 (options.classic ? "with the field of view of its width at its target distance (" +
                                        std::to_string(static_cast<int>(camera->description->fov * 180.0 / base::kPi + 0.5)) +
                                        " degrees)"
                                  : std::string("as a 4.0 script has no field of view")));
  }
  bool framesReachable = true;
  if (options.frames) framesReachable = CoverFrames(*loaded->scene, *options.frames);

  auto operation = PrepareExport(std::move(*loaded), global);
  if (!operation) {
    console.Error(operation.error().What());
    return kFailure;
  }
  runtime::Scene& scene = operation->Scene();
  std::unique_ptr<OutputRelay> relay;
  std::filesystem::path target = options.script;
  if (toStdout) {
    auto started = OutputRelay::Start();
    if (!started) {
      console.Error(started.error().What());
      return kFailure;
    }
    relay = std::move(*started);
    target = relay->Path();
  }
  runtime::ClearKeyTableShortfall();
  int result = 0;
  bool dialogFailed = false;
  bool createFailed = false, writeFailed = false;
  ExportOptions chosen = options;  // what the dialog was answered with: the flags, or the person
  {
    OperatorScope scope(ExportDialogSteps(options, line), options.dialog);
    result = (*operation->plugin)->DoExport(target.c_str(), &operation->host->Export(), operation->host.get(), 0, 0);
    for (const auto& failure : scope.Operator().Failures()) console.Explain(failure.error.message);
    dialogFailed = !scope.Operator().Failures().empty();
    createFailed = scope.Sink().Showed(kCreateErrorText);
    writeFailed = scope.Sink().Showed(kWriteErrorText);
    if (!scope.TerminalError().empty()) console.Error(scope.TerminalError());
    if (const auto* dialog = scope.FinalDialog()) {
      chosen = ExportAnswers(*dialog, options);
      const int picked = SelectedCameraLine(*dialog);
      if (picked >= 0 && static_cast<std::size_t>(picked) < cameras.size()) camera = &cameras[static_cast<std::size_t>(picked)];
    }
  }
  Status relayed;
  if (relay) relayed = relay->Finish();
  // The module counts a scene without cameras as a success after its message; for the command
  // it is a failure, since the script asked for was not written.
  if (cameras.empty()) {
    console.Explain(Quoted(*source) + " has no cameras; nothing was written");
    return kFailure;
  }
  const std::string outName = toStdout ? std::string("standard output") : "'" + options.script.string() + "'";
  const Interval ownKeys = runtime::KeyRange(*camera->node);
  if (result != 1) {
    if (dialogFailed) {
      if (chosen.frames && !framesReachable) {
        console.Explain("at " + rate.Text() + " fps the host's time holds frames " +
                        std::to_string(base::FirstFrameInTicks(scene.TicksPerFrame())) + " to " +
                        std::to_string(base::LastFrameInTicks(scene.TicksPerFrame())));
      }
    } else if (createFailed) {
      console.Explain(toStdout ? "cannot write to standard output" : WhyNotCreated(options.script));
    } else if (writeFailed) {
      if (!chosen.frames && ownKeys.Empty()) {
        const Interval parents = AncestorKeys(*camera->node);
        const int tpf = scene.TicksPerFrame();
        if (!parents.Empty()) {
          const int first = parents.Start() / tpf, last = (parents.End() + tpf - 1) / tpf;
          console.Explain("camera '" + camera->path + "' has no keys of its own; its parents are animated (keys at "
                          "frames " + std::to_string(first) + " to " + std::to_string(last) + "): give --frames " +
                          std::to_string(first) + ":" + std::to_string(last));
        } else {
          console.Explain("camera '" + camera->path + "' has no animation keys, so there are no frames to write; "
                          "give --frames START:END");
        }
      } else if (toStdout) {
        console.Explain(relayed ? "cannot write to standard output" : relayed.error().message);
      } else {
        console.Explain(WhyNotWritten(options.script));
      }
    } else {
      ExplainSilentFailure(console, "the export");
    }
    return kFailure;
  }
  if (!relayed) {
    console.Error(relayed.error().message);
    return kFailure;
  }
  const long long frames = chosen.frames ? static_cast<long long>(chosen.frames->end) - chosen.frames->start + 1
                                          : SampledFrames(ownKeys, scene.TicksPerFrame());
  const long long first = chosen.frames ? chosen.frames->start : FirstSampledFrame(ownKeys, scene.TicksPerFrame());
  // A 4.0 script does not say which frame its first line is, and the import needs it to put the
  // keys back (a classic script's blocks carry their frame labels).
  const std::string where = chosen.classic ? std::string()
                            : first <= 0   ? "; its first line is frame " + std::to_string(first)
                                           : "; its first line is frame " + std::to_string(first) +
                                               " ('tolvarin import --start-frame " + std::to_string(first) +
                                               "' puts it back there)";
  console.Report("wrote " + outName + ": camera '" + camera->node->Name() + "', " +
                 std::to_string(frames) +
                 (frames == 1 ? " frame" : " frames") + " at " + rate.Text() + " fps, " +
                 (chosen.classic ? "classic" : "4.0") + " dialect" + where);
  return kSuccess;
}

} // namespace cli
