/*
 * Lends out the shared worker pool by forwarding both calls, without own state.
 */
#include "runtime/scene/PoolWork.h"

#include "runtime/scene/WorkerPool.h"

namespace runtime {

int PoolWork::Threads() { return WorkerPool::Shared().Threads(); }

void PoolWork::Run(int count, Job job, void* context) { WorkerPool::Shared().Run(count, job, context); }

} // namespace runtime
