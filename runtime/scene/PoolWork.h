#pragma once
// What the host offers as its ConcurrentWork: the process's worker pool, lent for work on the
// plug-in's own memory.
#include "host/sdk/ConcurrentWork.h"

namespace runtime {

class PoolWork final : public ConcurrentWork {
public:
  int Threads() override;
  void Run(int count, Job job, void* context) override;
};

} // namespace runtime
