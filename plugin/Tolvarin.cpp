/*
 * Exports a scene's cameras to a camera script. DoExport wraps ExportCameras in the numeric locale
 * and turns exceptions into a failure result. ExportCameras collects the cameras, lets the options
 * dialog edit the exporter and its list, and passes each selected entry to WriteCameraPath. That
 * picks a frame walk, from the camera's keys or the chosen frames, and runs the writer of one
 * dialect over it, on the calling thread or spread over the host's. Text goes through a
 * ScriptWriter into a FileReplacement, which is committed only after every write and the close
 * succeeded.
 */
#include "plugin/Tolvarin.h"

#include <clocale>
#include <cstdint>
#include <new>

#include "base/FileReplacement.h"
#include "base/FrameWalk.h"
#include "base/ModuleTexts.h"
#include "geometry/CameraSampling.h"
#include "host/sdk/Globals.h"
#include "plugin/SpreadPath.h"
#include "script/ScriptWriter.h"

namespace {

/// The one key-range collector of the module; every collection resets it first.
KeyRangeCollector keyRanges;

void ShowMessage(HostInterface* host, const char* text) {
  MessageBoxA(host->GetAppWindow(), text, kExportCaption, MB_OK);
}

// The two dialects have one loop each, so that a sample costs only the host queries and the
// geometry its dialect prints.

int WriteVersion4Path(ScriptWriter& file, SceneNode* node, const base::FrameWalk& walk) {
  // The counter is 64-bit so that the last step beyond walk.last cannot overflow when that tick
  // lies near the end of 32-bit time. A walk whose last tick precedes its first writes nothing and
  // succeeds.
  for (std::int64_t t = walk.first; t <= walk.last; t += walk.ticksPerFrame) {
    const CameraSample s = SampleVersion4(node->GetWorldTransform(static_cast<TimeValue>(t)));
    if (!file.WriteVersion4Line(s.position.x, s.position.y, s.position.z, s.bank, s.heading, s.pitch)) return 0;
  }
  return 1;
}

int WriteClassicPath(ScriptWriter& file, SceneNode* node, CameraObject* camera, const base::FrameWalk& walk,
                     bool includeFocalLength) {
  // Numbering starts from the walk's own label, not from zero, so a walk over a later part of the
  // path can carry its own frame numbers.
  std::int64_t label = walk.label;
  for (std::int64_t tick = walk.first; tick <= walk.last; tick += walk.ticksPerFrame, ++label) {
    const TimeValue t = static_cast<TimeValue>(tick);
    const Matrix3 tm = node->GetWorldTransform(t);
    const CameraSample s = SampleClassic(tm, camera->GetTargetDistance(t));
    const double focalLength = includeFocalLength ? FocalLength(camera->GetFov(t)) : 0.0;
    // The chain fixes the order of the statements within a frame and stops at the first failed
    // write.
    const bool written = file.WriteFrameLabel(static_cast<int>(label)) &&
                         file.WriteCameraXYZ(s.position.x, s.position.y, s.position.z) &&
                         file.WriteTargetXYZ(s.target.x, s.target.y, s.target.z) && file.WriteBank(s.bankDegrees) &&
                         (!includeFocalLength || file.WriteFocalLength(focalLength)) && file.WriteRender();
    if (!written) return 0;
  }
  return 1;
}

/// What the walk writers need besides the walk.
struct CameraPath {
  SceneNode* node;
  CameraObject* camera;
  bool includeFocalLength;
};

// path must point to a CameraPath, since the cast is unchecked. The function works only on its
// arguments, because WriteSpread may run it in several jobs at once.
int WriteVersion4Walk(ScriptWriter& file, const void* path, base::FrameWalk walk) {
  return WriteVersion4Path(file, static_cast<const CameraPath*>(path)->node, walk);
}

int WriteClassicWalk(ScriptWriter& file, const void* path, base::FrameWalk walk) {
  const auto& p = *static_cast<const CameraPath*>(path);
  return WriteClassicPath(file, p.node, p.camera, walk, p.includeFocalLength);
}

/// Clears ScriptExporter::cameras when the run that set it ends, whichever way it ends.
class CameraListScope {
public:
  CameraListScope(CameraCollector*& slot, CameraCollector& list) : slot(slot) { slot = &list; }
  ~CameraListScope() { slot = nullptr; }
  CameraListScope(const CameraListScope&) = delete;
  CameraListScope& operator=(const CameraListScope&) = delete;

private:
  CameraCollector*& slot;
};

} // namespace

// The list fields have their initial values and time is set before the body runs, so VisitNode can
// already be called from here.
CameraCollector::CameraCollector(ExportContext* exportContext, TimeValue time) : time(time) {
  exportContext->EnumerateNodes(this);
}

CameraCollector::~CameraCollector() {
  while (head != nullptr) {
    CameraEntry* next = head->next;
    delete head;
    head = next;
  }
}

int CameraCollector::VisitNode(SceneNode* node) {
  SceneObject* object = node->EvaluateObject(time);
  // The class check is what makes the downcast valid; a node may also evaluate to no object.
  if (object != nullptr && object->GetSuperClassId() == CAMERA_CLASS_ID) {
    AddCamera(node, static_cast<CameraObject*>(object));
  }
  return 0;
}

void CameraCollector::AddCamera(SceneNode* node, CameraObject* camera) {
  auto* entry = new (std::nothrow) CameraEntry;
  if (entry == nullptr) return;
  entry->node = node;
  entry->camera = camera;
  (tail != nullptr ? tail->next : head) = entry;
  // The first entry becomes head and later ones follow the old tail, which keeps enumeration order
  // without walking the list.
  tail = entry;
  ++count;
}

CameraEntry* CameraCollector::GetEntry(int index) {
  if (index < 0 || index >= count) return nullptr;
  CameraEntry* entry = head;
  for (; index > 0; --index) entry = entry->next;
  return entry;
}

int KeyRangeCollector::VisitAnimatable(Animatable* animatable, Animatable* client, int) {
  // The walk starts at the client node, whose own range must not count among those of its tracks.
  if (animatable == client) return 1;
  const Interval keys = animatable->GetTimeRange(TIMERANGE_KEYS);
  // An empty range is replaced, not merged, as its ends are no real times. After that the ends
  // only move outwards: 160 to 800 joined with 0 to 480 gives 0 to 800.
  if (range.Empty()) {
    range = keys;
  } else if (!keys.Empty()) {
    range.Set(keys.Start() < range.Start() ? keys.Start() : range.Start(),
              keys.End() > range.End() ? keys.End() : range.End());
  }
  return 1;
}

ScriptExporter::ScriptExporter() {
  const int ticksPerFrame = GetTicksPerFrame();
  // Integer division drops a partial frame: at 160 ticks per frame, tick 16100 gives frame 100.
  // The test avoids dividing by zero.
  startFrame = ticksPerFrame > 0 ? GetAnimStart() / ticksPerFrame : 0;
  endFrame = ticksPerFrame > 0 ? GetAnimEnd() / ticksPerFrame : 0;
}

SceneExportPlugin* NewScriptExporter() { return new (std::nothrow) ScriptExporter; }

int ScriptExporter::DoExport(const char* fileName, ExportContext* exportContext, HostInterface* host, int, DWORD) {
  // The writers print a point whatever the locale; the category is still set as the host expects.
  std::setlocale(LC_NUMERIC, "English");
  int result = 0;
  try {
    result = ExportCameras(fileName, exportContext, host);
  } catch (...) {
    // A host call threw: the output was discarded on the way out, and the host gets a failure.
    result = 0;
  }
  std::setlocale(LC_NUMERIC, "");
  return result;
}

int ScriptExporter::ExportCameras(const char* fileName, ExportContext* exportContext, HostInterface* host) {
  CameraCollector list(exportContext, host->GetCurrentTime());
  // Declared after list, so it is destroyed first and cameras never points to a destroyed list.
  const CameraListScope scope(cameras, list);
  if (list.count == 0) {
    ShowMessage(host, kNoCamerasText);
    return 1;
  }
  // Zero or less covers both a cancel and a dialog that could not be shown. The output is not open
  // yet, so nothing needs undoing.
  if (DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_EXPORT_OPTIONS), host->GetAppWindow(), ExportDlgProc,
                      reinterpret_cast<LPARAM>(this)) <= 0) {
    return 0;
  }
  base::FileReplacement output;
  if (!output.Open(fileName)) {
    ShowMessage(host, kCreateErrorText);
    return 0;
  }
  bool written;
  {
    ScriptWriter file(base::FileReplacement::Sink, &output);
    written = file.WriteHeader();
    for (CameraEntry* entry = list.head; written && entry != nullptr; entry = entry->next) {
      written = !entry->selected || WriteCameraPath(file, entry) != 0;
    }
    // Close comes first in the expression so that it runs even after a failed write.
    written = file.Close() && written;
  }
  if (!written || !output.Commit()) {
    ShowMessage(host, kWriteErrorText);
    output.Discard();
    return 0;
  }
  return 1;
}

int ScriptExporter::WriteCameraPath(ScriptWriter& file, CameraEntry* entry) {
  const int ticksPerFrame = GetTicksPerFrame();
  if (ticksPerFrame <= 0) return 0; // no walk could advance
  base::FrameWalk walk;
  if (useCameraKeys) {
    // The collector is shared by all exports, so the previous camera's range must be emptied
    // before this enumeration.
    keyRanges.SetScope(SCOPE_ALL);
    keyRanges.range.SetEmpty();
    entry->node->EnumAnimTree(&keyRanges, entry->node, 0);
    if (keyRanges.range.Empty()) return 0;
    walk = base::WalkKeys(keyRanges.range.Start(), keyRanges.range.End(), ticksPerFrame);
  } else {
    walk = base::WalkFrames(startFrame, endFrame, ticksPerFrame);
  }
  // Lives on this stack frame while jobs read it through a pointer, which holds because
  // WriteSpread returns only after its jobs have.
  const CameraPath path{entry->node, entry->camera, includeFocalLength != 0};
  const WalkWriter writeWalk = writeVersion4 ? WriteVersion4Walk : WriteClassicWalk;
  // A host that lends threads gets the same queries, spread over them, and the same bytes.
  if (ConcurrentSampling* sampling = SpreadSamplingFor(entry->node, walk)) {
    return WriteSpread(file, *sampling, walk, writeWalk, &path);
  }
  return writeWalk(file, &path, walk);
}
