#pragma once
// The host application as a plug-in sees it.
#include "host/geometry/Interval.h"
#include "host/sdk/CStr.h"
#include "host/sdk/Controller.h"
#include "host/sdk/Types.h"

class HostInterface {
public:
  /// The main window: parent of the plug-ins' dialogs and message boxes.
  virtual HWND GetAppWindow() = 0;
  /// The scene's current time.
  virtual TimeValue GetCurrentTime() = 0;
  /// A new controller of a registered class, owned by the caller; null for an unknown pair.
  virtual Controller* CreateInstance(SClass_ID superClassId, Class_ID classId) = 0;
  /// Leaves name as it is when no node has it, otherwise appends the lowest free two-digit suffix
  /// ("Camera01", "Camera02", ...).
  virtual void MakeNameUnique(CStr& name) = 0;
  /// An optional service of the host by its identifier (I_CONCURRENTWORK), owned by the host and
  /// valid while the host lives; null for one the host does not offer.
  virtual void* GetInterface(ULONG id) {
    (void)id;
    return nullptr;
  }

protected:
  ~HostInterface() = default;
};
