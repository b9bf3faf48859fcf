#include "plugin/TolvarinIn.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "base/ModuleTexts.h"
#include "base/Time.h"
#include "geometry/KeyOrientation.h"
#include "host/sdk/CStr.h"
#include "host/sdk/ConcurrentWork.h"
#include "host/sdk/Globals.h"
#include "plugin/WholeFileRead.h"
#include "resources/resource.h"
#include "script/ScriptDataLine.h"
#include "script/ScriptPieces.h"
#include "script/ScriptReader.h"

namespace {

/// Six fields of at least ten characters, five commas and the line feed.
constexpr long kShortestWrittenLine = 6 * 10 + 5 + 1;

/// LC_NUMERIC is "English" while a script is read and "" (the user default) afterwards, on every
/// way out. Where no locale has that name the category stays as it was while reading, which is
/// harmless: numbers are converted without the C library's locale.
class NumericLocaleScope {
public:
  NumericLocaleScope() { std::setlocale(LC_NUMERIC, "English"); }
  ~NumericLocaleScope() { std::setlocale(LC_NUMERIC, ""); }
  NumericLocaleScope(const NumericLocaleScope&) = delete;
  NumericLocaleScope& operator=(const NumericLocaleScope&) = delete;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using ScriptFile = std::unique_ptr<std::FILE, FileCloser>;

/// The camera object and node of an import until the node joins the scene. Whatever is still
/// held when the import leaves is discarded: the camera with DeleteThis (attached or not), then
/// the node, which knows that its object is gone.
class PendingCamera {
public:
  ~PendingCamera() {
    if (camera != nullptr) camera->DeleteThis();
    delete node;
  }
  /// Hands both to the scene.
  void Release() { camera = nullptr; node = nullptr; }

  CameraObject* camera = nullptr;
  ImportNode* node = nullptr;
};

/// Animate mode saved, on while the tracks are built, restored on every way out.
class AnimateScope {
public:
  AnimateScope() { SuspendAnimate(); }
  ~AnimateScope() { ResumeAnimate(); }
  AnimateScope(const AnimateScope&) = delete;
  AnimateScope& operator=(const AnimateScope&) = delete;
};

void ShowImportMessage(HostInterface* host, const char* text) {
  MessageBoxA(host->GetAppWindow(), text, kImportCaption, MB_OK);
}

/// Frame times of the records must be host ticks: a script too long for the host's 32-bit time
/// cannot be keyed, and its products would overflow.
bool FramesFitInTicks(std::int64_t firstFrame, std::int64_t lastFrame) {
  return base::FramesFitTicks(firstFrame, lastFrame, GetTicksPerFrame());
}

} // namespace

void SetCameraName(char (&name)[kCameraNameSize], const char* text) {
  std::strncpy(name, text, kCameraNameSize - 1);
  name[kCameraNameSize - 1] = '\0';
}

float TargetDistance(const CameraKeyRecord& record) {
  const double dx = static_cast<double>(record.position.x) - record.target.x;
  const double dy = static_cast<double>(record.position.y) - record.target.y;
  const double dz = static_cast<double>(record.position.z) - record.target.z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

ScriptImporter::ScriptImporter() { SetCameraName(cameraName, kDefaultCameraName); }

ScriptImporter::~ScriptImporter() { keys.zfree(); }

SceneImportPlugin* NewScriptImporter() { return new (std::nothrow) ScriptImporter(); }

int ScriptImporter::FirstKeyFrame() const {
  if (keys.Count() == 0) return base::kDefaultFirstFrame;
  int first = keys[0].frame;
  for (int i = 1; i < keys.Count(); ++i) first = keys[i].frame < first ? keys[i].frame : first;
  return first;
}

int ScriptImporter::LastKeyFrame() const {
  if (keys.Count() == 0) return base::kDefaultLastFrame;
  int last = keys[0].frame;
  for (int i = 1; i < keys.Count(); ++i) last = keys[i].frame > last ? keys[i].frame : last;
  return last;
}

ScriptImporter::ReadResult ScriptImporter::ReadKeys(std::FILE* file, HostInterface* host) {
  const long size = ReserveForFile(file);
  if (size >= 0 && static_cast<unsigned long>(size) >= parseRangeBytes) {
    auto* work = static_cast<ConcurrentWork*>(host->GetInterface(I_CONCURRENTWORK));
    if (work != nullptr && work->Threads() > 1) {
      const ReadResult read = ReadKeysInRanges(file, size, *work);
      if (read != ReadResult::notTaken) return read;
      std::rewind(file);
    }
  }
  ScriptReader reader(file);
  if (!ReadScriptHeader(reader)) {
    return ReadResult::invalid;
  }
  double values[kScriptDataFieldCount];
  int lineNumber = 0;
  while (reader.ReadLine() != 0) {
    if (ParseScriptDataLine(lineBuffer, values) < kScriptDataFieldCount) return ReadResult::invalid;
    ++lineNumber;
    const CameraKeyRecord record = MakeCameraKeyRecord(lineNumber, values);
    if (keys.TBInsertAt(keys.Count(), 1, &record) < 0) return ReadResult::outOfMemory;
  }
  return ReadResult::ok;
}

ScriptImporter::ReadResult ScriptImporter::ReadKeysInRanges(std::FILE* file, long size, ConcurrentWork& work) {
  const std::size_t bytes = static_cast<std::size_t>(size);
  const std::unique_ptr<char[]> text(new (std::nothrow) char[bytes]);
  if (!text || !ReadWholeFile(file, text.get(), bytes, work)) return ReadResult::notTaken;
  const char* end = text.get() + bytes;
  // The header as ReadScriptHeader takes it, left in lineBuffer as there.
  ScriptTextPieces pieces(text.get(), end);
  const char* piece = nullptr;
  std::size_t length = 0;
  if (!pieces.Next(piece, length)) return ReadResult::invalid;
  CopyScriptPiece(piece, length, lineBuffer);
  if (!IsScriptHeaderLine(lineBuffer)) return ReadResult::invalid;
  switch (ParseDataLinesInRanges(pieces.Position(), end, parseRangeBytes, work, keys)) {
  case RangeParse::ok: return ReadResult::ok;
  case RangeParse::invalid: return ReadResult::invalid;
  case RangeParse::notTaken: break;
  }
  return ReadResult::notTaken;
}

long ScriptImporter::ReserveForFile(std::FILE* file) {
  // A line as the exporter writes it takes at least kShortestWrittenLine bytes, so for its files
  // this is enough room and the table never grows; denser files grow it geometrically from here.
  // Only a regular file's size is taken: a folder or a device may report any size, and a stream
  // cannot tell one, so they reserve nothing. Failing to reserve is no error.
  const long size = RegularFileSize(file);
  if (size <= 0) return size;
  const long lines = std::min<long>(size / kShortestWrittenLine + 1, INT32_MAX / 2);
  (void)keys.Reserve(keys.Count() + static_cast<int>(lines));
  return size;
}

int ScriptImporter::CreateCamera(ImportContext* importContext, HostInterface* host) {
  const CameraKeyRecord& first = keys[0];
  PendingCamera pending;
  pending.camera = importContext->CreateCameraObject(0);
  if (pending.camera == nullptr) return 0;
  CameraObject* camera = pending.camera;
  camera->SetFov(0, FieldOfView(first));
  camera->SetTargetDistance(0, TargetDistance(first));

  pending.node = importContext->CreateNode();
  if (pending.node == nullptr) return 0;
  ImportNode* node = pending.node;
  node->AttachObject(camera);
  node->SetTransform(0, InitialNodeTransform(first));
  node->SetName(cameraName);

  // The range only grows; FramesFitInTicks has made the products safe.
  const int ticksPerFrame = GetTicksPerFrame();
  const Interval current = importContext->GetAnimRange();
  const TimeValue low = FirstKeyFrame() * ticksPerFrame;
  const TimeValue high = LastKeyFrame() * ticksPerFrame;
  importContext->SetAnimRange(Interval(low < current.Start() ? low : current.Start(),
                                       high > current.End() ? high : current.End()));
  {
    const AnimateScope animate;
    camera->EnableCamera(0);
    AnimateOn();
    Controller* transform = node->GetSceneNode()->GetTransformController();
    if (BuildPositionKeys(transform, host) == 0 || BuildRotationKeys(transform, host) == 0 ||
        BuildFovKeys(camera, host) == 0 || BuildTargetDistanceKeys(camera, host) == 0) {
      return 0;
    }
    camera->EnableCamera(1);
  }
  pending.Release();
  importContext->AddNodeToScene(node);
  importContext->RedrawViews();
  return 1;
}

int ScriptImporter::DoImport(const char* fileName, ImportContext* importContext, HostInterface* host,
                             int suppressPrompts) try {
  const NumericLocaleScope locale;
  CStr uniqueName(cameraName);
  host->MakeNameUnique(uniqueName);
  SetCameraName(cameraName, uniqueName.data());

  if (suppressPrompts == 0 &&
      DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_IMPORT_NAME), host->GetAppWindow(), ImportDlgProc,
                      reinterpret_cast<LPARAM>(this)) <= 0) {
    return 0;
  }

  ReadResult read = ReadResult::invalid;
  {
    const ScriptFile file(std::fopen(fileName, "rb"));
    if (!file) {
      ShowImportMessage(host, kOpenErrorText);
      return 0;
    }
    read = ReadKeys(file.get(), host);
  }
  if (read == ReadResult::outOfMemory) return 0;
  if (read == ReadResult::invalid || !FramesFitInTicks(FirstKeyFrame(), LastKeyFrame())) {
    ShowImportMessage(host, kFormatErrorText);
    return 0;
  }
  if (keys.Count() == 0) {
    importContext->RedrawViews();
    return 1;
  }
  return CreateCamera(importContext, host);
} catch (...) {
  // The host's services may run out of memory; the scopes above have released what was made.
  return 0;
}
