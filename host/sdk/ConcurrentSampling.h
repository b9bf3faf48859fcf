#pragma once
// An interface a host may offer on a scene node: permission to sample the node from several
// threads at once, and the threads to do it on. A plug-in that finds it (GetInterface gives
// non-null) may spread a walk over frames across Run's jobs; one that does not samples from one
// thread, as with any host.
#include "host/sdk/Types.h"

/// Interface identifier of ConcurrentSampling, for SceneNode::GetInterface.
inline constexpr ULONG I_CONCURRENTSAMPLING = 0x1061;

class ConcurrentSampling {
public:
  using Job = void (*)(void* context, int index);

  /// The threads Run spreads jobs over, the caller's included; 1 when there is no other.
  virtual int Threads() = 0;
  /// Calls job(context, i) once for every i in [0, count), on the host's threads and the calling
  /// thread, in any order and at once; returns when every call has returned. While it runs, the
  /// jobs may call the node's GetWorldTransform and EvaluateObject, and the GetFov and
  /// GetTargetDistance of the camera it shows, at the same time; nothing may change the scene.
  /// A job must not throw.
  virtual void Run(int count, Job job, void* context) = 0;

protected:
  ~ConcurrentSampling() = default;
};
