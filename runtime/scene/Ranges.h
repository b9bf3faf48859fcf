#pragma once
// Work over a long table split into contiguous ranges, on the host's worker threads when the
// table is long enough for that to pay.
#include <algorithm>

#include "runtime/scene/WorkerPool.h"

namespace runtime {

/// Calls work(begin, end) for contiguous ranges covering [0, n), each once. From rangeLength
/// items a range on, the ranges run on the shared pool (up to eight of them at once). work must
/// not throw, and must only write what its own range owns.
template <class Work>
void ForEachRange(int n, const Work& work, int rangeLength = 1 << 16) {
  const int parts = n / rangeLength < 2 ? 1 : std::min({n / rangeLength, WorkerPool::Shared().Threads(), 8});
  if (parts == 1) {
    work(0, n);
    return;
  }
  struct Split {
    const Work& work;
    int n;
    int parts;
  } split{work, n, parts};
  WorkerPool::Shared().Run(parts, [](void* context, int part) {
    const auto& s = *static_cast<const Split*>(context);
    const auto bound = [&](int p) { return static_cast<int>(static_cast<long long>(s.n) * p / s.parts); };
    s.work(bound(part), bound(part + 1));
  }, &split);
}

} // namespace runtime
