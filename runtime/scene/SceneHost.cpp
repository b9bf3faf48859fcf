/*
 * Answers a plug-in's host calls from a single scene: the time comes from it, unique names are
 * made against it, and its faults decide which controllers and interfaces are withheld. The faults
 * are read on each call, so changing them affects a host already in use.
 */
#include "runtime/scene/SceneHost.h"

#include <algorithm>

#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/TcbControllers.h"
#include "runtime/scene/UniqueName.h"
#include "runtime/ui/MainWindow.h"

namespace runtime {

SceneHost::SceneHost(Scene& s) : scene(s), active(s), importContext(s), exportContext(s) {}

SceneHost::~SceneHost() = default;

HWND SceneHost::GetAppWindow() { return MainWindow(); }

TimeValue SceneHost::GetCurrentTime() { return scene.CurrentTime(); }

Controller* SceneHost::CreateInstance(SClass_ID superClassId, Class_ID classId) {
  ++createInstanceCalls;
  const SceneFaults& faults = scene.Faults();
  const auto& refused = faults.nullInstanceClasses;
  // Matches the class alone, whatever superclass was asked for; the call has already been counted.
  if (std::find(refused.begin(), refused.end(), classId) != refused.end()) return nullptr;
  const auto make = [&faults](auto* c) {
    c->SetKeyInterfaceHidden(faults.noKeyInterface);
    return c;
  };
  if (superClassId == CTRL_POSITION_CLASS_ID && classId == TCB_POSITION_CLASS_ID) return make(new TcbPositionController());
  if (superClassId == CTRL_ROTATION_CLASS_ID && classId == TCB_ROTATION_CLASS_ID) return make(new TcbRotationController());
  if (superClassId == CTRL_FLOAT_CLASS_ID && classId == TCB_FLOAT_CLASS_ID) return make(new TcbFloatController());
  return nullptr;
}

void* SceneHost::GetInterface(ULONG id) {
  if (id != I_CONCURRENTWORK || scene.Faults().noConcurrentWork) return nullptr;
  // The cast comes before the conversion to void*, so the pointer holds the address of the
  // ConcurrentWork part.
  return static_cast<ConcurrentWork*>(&work);
}

void SceneHost::MakeNameUnique(CStr& name) { name = MakeUniqueName(scene, name.data()).c_str(); }

} // namespace runtime
