#pragma once
// An interface a host may offer through HostInterface::GetInterface: the host's threads lent for
// work on the plug-in's own memory, such as an import's parse. The jobs may not call the host:
// unlike ConcurrentSampling, nothing of the scene may be touched from them. A plug-in that finds
// no such interface (GetInterface gives null) or one of Threads() == 1 does its work on one thread.
#include "host/sdk/Types.h"

/// Interface identifier of ConcurrentWork, for HostInterface::GetInterface.
inline constexpr ULONG I_CONCURRENTWORK = 0x1062;

class ConcurrentWork {
public:
  using Job = void (*)(void* context, int index);

  /// The threads Run spreads jobs over, the caller's included; 1 when there is no other.
  virtual int Threads() = 0;
  /// Calls job(context, i) once for every i in [0, count), on the host's threads and the calling
  /// thread, in any order and at once; returns when every call has returned. The jobs compute on
  /// memory the plug-in owns and call nothing of the host. A job must not throw.
  virtual void Run(int count, Job job, void* context) = 0;

protected:
  ~ConcurrentWork() = default;
};
