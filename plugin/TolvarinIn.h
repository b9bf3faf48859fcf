#pragma once
// The import side of the module: the importer plug-in that turns a 4.0-dialect camera script into
// a new animated camera node, its key-track builders and the camera-name dialog.
#include <cstdio>

#include "base/Angles.h"
#include "base/ModuleTexts.h"
#include "geometry/CameraKeyRecord.h"
#include "host/sdk/Plugin.h"
#include "host/sdk/Scene.h"
#include "host/sdk/Tab.h"
#include "plugin/EntryPoints.h"
#include "plugin/ScriptRanges.h"

class ConcurrentWork;

/// Room in ScriptImporter::cameraName: the name's bytes and the terminating zero.
inline constexpr int kCameraNameSize = kCameraNameBytes + 1;

/// The scene importer. Owns the records it reads; the host owns the importer.
class ScriptImporter : public ScriptPluginInfo<SceneImportPlugin> {
public:
  /// Empty keys, cameraName "TolvarinCam".
  ScriptImporter();
  /// Releases keys.
  ~ScriptImporter() override;
  ScriptImporter(const ScriptImporter&) = delete;
  ScriptImporter& operator=(const ScriptImporter&) = delete;

  /// Reads fileName and adds one camera node animated by its data lines. Runs with LC_NUMERIC
  /// set to "English" and leaves the category at "". 1 on success (also for a script without
  /// data lines, which makes nothing), 0 on cancel or failure; a failure leaves no node behind.
  int DoImport(const char* fileName, ImportContext* importContext, HostInterface* host,
               int suppressPrompts = 0) override;
  int ZoomExtents() override { return -1; }

  /// Smallest frame in keys; 0 when keys is empty.
  int FirstKeyFrame() const;
  /// Largest frame in keys; 100 when keys is empty.
  int LastKeyFrame() const;

  /// One position key per record on the position sub-controller of transformController,
  /// replacing it by a TCB position controller when its class differs. 0 when there is no
  /// sub-controller with a key interface to hold the keys.
  int BuildPositionKeys(Controller* transformController, HostInterface* host);
  /// As BuildPositionKeys for the rotation track; each key is relative: the rotation from the
  /// orientation the keys before it accumulate to (the rest directions before the first) onto
  /// this record's view and up directions (RelativeRotationKeys).
  int BuildRotationKeys(Controller* transformController, HostInterface* host);
  /// A new TCB float track of the field of view in radians, given to camera. 0 when the host
  /// makes no controller or the camera refuses it; nothing is left behind then.
  int BuildFovKeys(CameraObject* camera, HostInterface* host);
  /// As BuildFovKeys for the target distance: the distance from each record's position to its
  /// target.
  int BuildTargetDistanceKeys(CameraObject* camera, HostInterface* host);

  /// The records read, in file order. Appended to by DoImport only.
  Tab<CameraKeyRecord> keys;
  /// Name of the new camera node; always zero-terminated within kCameraNameSize.
  char cameraName[kCameraNameSize];
  /// Bytes of a range of the parse on the host's threads; a file of fewer bytes is read on one
  /// thread. Tests make it small, so that a small script crosses many ranges.
  std::size_t parseRangeBytes = kParseRangeBytes;

private:
  enum class ReadResult { ok, invalid, outOfMemory, notTaken };
  /// Reads the header and every data line of file into keys; on the threads of the host's
  /// ConcurrentWork when it lends more than one and the file is long enough.
  ReadResult ReadKeys(std::FILE* file, HostInterface* host);
  /// Reads the file whole, its header on this thread and its data lines in ranges on work's
  /// threads (ParseDataLinesInRanges). notTaken, with keys as it was, when the file is not size
  /// bytes or there is no memory for it or its records, or it holds fewer than two ranges.
  ReadResult ReadKeysInRanges(std::FILE* file, long size, ConcurrentWork& work);
  /// Reserves room in keys for the data lines file can hold in the exporter's layout; gives
  /// the file's size, or -1 for anything but a regular file.
  long ReserveForFile(std::FILE* file);
  /// Makes, animates and adds the camera node for the records in keys; 0 when the host fails.
  int CreateCamera(ImportContext* importContext, HostInterface* host);
};

/// A new importer, or null when memory cannot be obtained.
SceneImportPlugin* NewScriptImporter();

/// Dialog procedure of the camera-name dialog (template 104); lParam of WM_INITDIALOG is the
/// ScriptImporter whose cameraName it edits.
INT_PTR ImportDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/// Copies at most kCameraNameSize - 1 characters of text into name and terminates it.
void SetCameraName(char (&name)[kCameraNameSize], const char* text);

/// The record's field of view in radians: fovDegrees times the single-precision 0.017453292.
inline float FieldOfView(const CameraKeyRecord& record) { return record.fovDegrees * base::kRadiansPerDegreeSingle; }

/// The distance from record.position to record.target, worked in double and rounded once.
float TargetDistance(const CameraKeyRecord& record);
