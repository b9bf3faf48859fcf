#pragma once
// Work over a long table split into contiguous ranges, on the host's worker threads when the
// table is long enough for that to pay.
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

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

/// Maps the fresh pages of [data, data + bytes), memory allocated and not yet written (a key
/// table's reserved room), in 2 MiB blocks on the worker threads: the kernel zeroes them on several
/// processors at once rather than page by page on the one thread that fills the table. Only for
/// 8 MiB or more; where the kernel lacks the call the pages come at first write, as without it.
inline void PrefaultInRanges(void* data, std::size_t bytes) {
  constexpr std::uintptr_t kPage = 4096, kBlock = std::uintptr_t{2} << 20;
  if (bytes < (std::size_t{8} << 20)) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
  const std::uintptr_t base = begin & ~(kBlock - 1); // blocks on huge-page bounds
  const int blocks = static_cast<int>((end - base + kBlock - 1) / kBlock);
  ForEachRange(blocks, [&](int first, int last) {
    const std::uintptr_t from = std::max(begin, base + static_cast<std::uintptr_t>(first) * kBlock);
    const std::uintptr_t to = std::min(end, base + static_cast<std::uintptr_t>(last) * kBlock);
    if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  }, 2);
}

/// The first i in [0, n) for which bad(i) holds, or n when there is none; over ranges as
/// ForEachRange runs them, each range stopping at its first. bad must not throw, and may write only
/// what item i owns (the items after the first bad one in its range are left unvisited).
template <class Bad>
std::size_t FirstInRanges(std::size_t n, const Bad& bad, int rangeLength = 1 << 16) {
  if (n > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    for (std::size_t i = 0; i < n; ++i) {
      if (bad(i)) return i;
    }
    return n;
  }
  std::atomic<std::size_t> first{n};
  ForEachRange(static_cast<int>(n), [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      if (!bad(static_cast<std::size_t>(i))) continue;
      std::size_t seen = first.load();
      while (static_cast<std::size_t>(i) < seen && !first.compare_exchange_weak(seen, static_cast<std::size_t>(i))) {
      }
      return;
    }
  }, rangeLength);
  return first.load();
}

} // namespace runtime
