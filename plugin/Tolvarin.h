#pragma once
// The export side of the module: the exporter plug-in, the camera list it offers in its options
// dialog, the key-range collection and the per-camera path writer.
#include "host/sdk/CustomControls.h"
#include "host/sdk/Plugin.h"
#include "host/sdk/Scene.h"
#include "plugin/EntryPoints.h"

class ScriptWriter;

/// One collected camera. The node and camera belong to the host.
struct CameraEntry {
  SceneNode* node = nullptr;
  CameraObject* camera = nullptr;
  /// 1 for the camera the options dialog chose for export.
  int selected = 0;
  CameraEntry* next = nullptr;
};

/// The scene's cameras in enumeration order; owns its entries. Enumeration happens in the
/// constructor, so the list is complete once it is built.
class CameraCollector : public NodeEnumCallback {
public:
  /// Collects every node of exportContext whose object, evaluated at time, is a camera.
  CameraCollector(ExportContext* exportContext, TimeValue time);
  ~CameraCollector() override;
  CameraCollector(const CameraCollector&) = delete;
  CameraCollector& operator=(const CameraCollector&) = delete;

  /// Keeps node when it shows a camera; always 0, so that the enumeration goes on.
  int VisitNode(SceneNode* node) override;
  /// Appends an entry. When no memory can be had for it the camera is left out.
  void AddCamera(SceneNode* node, CameraObject* camera);
  /// The entry at index, 0 to count - 1; null outside that range.
  CameraEntry* GetEntry(int index);

  CameraEntry* head = nullptr;
  CameraEntry* tail = nullptr;
  int count = 0;
  TimeValue time;
};

/// Gathers the union of the key time ranges of an animation tree. The module has one, reset by
/// every collection before use.
class KeyRangeCollector : public AnimEnum {
public:
  KeyRangeCollector() : AnimEnum(6, 0, 0xFFFFFFFF) {}
  /// Widens range by the key range of animatable unless it is the client itself; always 1.
  int VisitAnimatable(Animatable* animatable, Animatable* client, int subNumber) override;

  /// Empty (both ends TIME_NEGINFINITY) until a non-empty key range is seen.
  Interval range;
};

/// The scene exporter: writes one camera's path as a camera script.
class ScriptExporter : public ScriptPluginInfo<SceneExportPlugin> {
public:
  /// Default options: camera keys, the scene's animation range in frames, focal length, 4.0 dialect.
  ScriptExporter();

  /// Runs the export with LC_NUMERIC set to "English" and resets the category to "" afterwards.
  /// 1 on success or when the scene has no camera, 0 on cancel or failure. Throws nothing.
  int DoExport(const char* fileName, ExportContext* exportContext, HostInterface* host,
               int suppressPrompts = 0, DWORD options = 0) override;
  int SupportsOptions(int, DWORD) override { return 0; }

  /// The export body: collect, ask, write. Same results as DoExport; host exceptions pass through.
  int ExportCameras(const char* fileName, ExportContext* exportContext, HostInterface* host);
  /// Writes the samples of one camera. 0 when key mode finds no key range or a write failed.
  int WriteCameraPath(ScriptWriter& file, CameraEntry* entry);

  /// The current run's cameras; null outside ExportCameras.
  CameraCollector* cameras = nullptr;
  int useCameraKeys = 1;
  int startFrame;
  int endFrame;
  int includeFocalLength = 1;
  int writeVersion4 = 1;
  /// Held by the options dialog while it is open.
  ISpinnerControl* startSpinner = nullptr;
  ISpinnerControl* endSpinner = nullptr;
};

/// A new exporter, or null when memory cannot be obtained.
SceneExportPlugin* NewScriptExporter();

/// Dialog procedure of the export options dialog (template 105); lParam of WM_INITDIALOG is the
/// ScriptExporter it edits.
INT_PTR ExportDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/// Sets up the integer spinner spinnerId linked to edit editId; the caller releases the result
/// with ReleaseISpinner.
ISpinnerControl* SetupFrameSpinner(HWND dialog, int editId, int spinnerId, int value, int lower, int upper);
/// Enables or disables the two frame edits and their spinners.
void EnableFrameControls(HWND dialog, BOOL enable);
