#pragma once
// Test seams: faults that a real host can produce, switched on per scene. Everything is off by
// default; a scene without faults behaves as a host that never fails.
#include <vector>

#include "host/sdk/Types.h"

namespace runtime {

struct SceneFaults {
  /// HostInterface::CreateInstance gives null for these classes (any superclass).
  std::vector<Class_ID> nullInstanceClasses;
  /// Transform controllers of the scene's nodes refuse every sub-controller (setters return 0).
  /// Read when a setter is called.
  bool refuseSubControllers = false;
  /// ImportContext::CreateNode gives null.
  bool nullCreateNode = false;
  /// ImportContext::CreateCameraObject gives null.
  bool nullCreateCamera = false;
  /// Keyed controllers made by CreateInstance offer no KeyInterface. Read when they are made.
  bool noKeyInterface = false;
  /// Nodes made from now on get a transform controller without a position (rotation)
  /// sub-controller.
  bool noPositionController = false;
  bool noRotationController = false;
  /// Nodes offer no ConcurrentSampling: a plug-in samples them from one thread, as under a host
  /// that lends no threads. Read when GetInterface is called.
  bool noConcurrentSampling = false;
  /// The host offers no ConcurrentWork: a plug-in does its own work (an import's parse) on one
  /// thread, as under a host that lends no threads. Read when GetInterface is called.
  bool noConcurrentWork = false;
};

} // namespace runtime
