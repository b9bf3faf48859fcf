#pragma once
// The host application as a plug-in sees it, over one scene: HostInterface, with the import and
// export contexts of that scene beside it.
#include "host/sdk/HostInterface.h"
#include "runtime/scene/ActiveScene.h"
#include "runtime/scene/ExportContextImpl.h"
#include "runtime/scene/ImportContextImpl.h"
#include "runtime/scene/PoolWork.h"

namespace runtime {

class Scene;

class SceneHost final : public HostInterface {
public:
  /// Serves scene and makes it the active scene (for the global host functions) while the host
  /// lives; the previous active scene comes back afterwards.
  explicit SceneHost(Scene& scene);
  ~SceneHost();

  /// The application's main window (runtime::MainWindow).
  HWND GetAppWindow() override;
  TimeValue GetCurrentTime() override;
  /// A new TCB controller for (CTRL_POSITION_CLASS_ID, TCB_POSITION_CLASS_ID),
  /// (CTRL_ROTATION_CLASS_ID, TCB_ROTATION_CLASS_ID) or (CTRL_FLOAT_CLASS_ID, TCB_FLOAT_CLASS_ID),
  /// owned by the caller; null for any other pair and for the classes the faults name.
  Controller* CreateInstance(SClass_ID superClassId, Class_ID classId) override;
  /// See MakeUniqueName (UniqueName.h).
  void MakeNameUnique(CStr& name) override;
  /// I_CONCURRENTWORK: the worker pool (PoolWork.h), unless the scene's faults say otherwise;
  /// null for any other identifier.
  void* GetInterface(ULONG id) override;

  Scene& GetScene() { return scene; }
  ImportContextImpl& Import() { return importContext; }
  ExportContextImpl& Export() { return exportContext; }
  /// Number of CreateInstance calls so far, answered or not.
  int CreateInstanceCount() const { return createInstanceCalls; }

private:
  Scene& scene;
  ActiveSceneScope active;
  ImportContextImpl importContext;
  ExportContextImpl exportContext;
  PoolWork work;
  int createInstanceCalls = 0;
};

} // namespace runtime
