#include "runtime/scene/LargeTable.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "runtime/scene/WorkerPool.h"

namespace runtime {
namespace {

std::atomic<std::size_t> shortfall{0};

/// A range a thread populates: a huge page's multiple, so that no two threads fault one huge page.
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kPage = 4096;

} // namespace

void Populate(void* block, std::size_t bytes) {
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kPage - 1);
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

void PopulateInParallel(void* block, std::size_t bytes) {
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kPage - 1);
  if (end <= begin) return;
  const std::uintptr_t hugePages = (end - begin) / kHugePage;
  WorkerPool& pool = WorkerPool::Shared();
  const int parts = static_cast<int>(std::min<std::uintptr_t>({hugePages, static_cast<std::uintptr_t>(pool.Threads()), 8}));
  if (parts < 2) return;
  struct Span {
    std::uintptr_t begin, end, step;
    int parts;
  } span{begin, end, (hugePages + static_cast<std::uintptr_t>(parts) - 1) / static_cast<std::uintptr_t>(parts) * kHugePage, parts};
  pool.Run(parts, [](void* context, int part) {
    const auto& s = *static_cast<const Span*>(context);
    // Cut at huge-page boundaries of the address space, the last part to the end.
    const auto cut = [&s](int p) {
      if (p == 0) return s.begin;
      if (p == s.parts) return s.end;
      return std::min(s.end, (s.begin + s.step * static_cast<std::uintptr_t>(p)) & ~(kHugePage - 1));
    };
    const std::uintptr_t from = cut(part), to = cut(part + 1);
    if (to > from) Populate(reinterpret_cast<void*>(from), to - from);
  }, &span);
}

std::size_t KeyTableShortfall() { return shortfall.load(); }

void ClearKeyTableShortfall() { shortfall.store(0); }

void NoteKeyTableShortfall(std::size_t bytes) {
  std::size_t seen = shortfall.load();
  while (bytes > seen && !shortfall.compare_exchange_weak(seen, bytes)) {
  }
}

} // namespace runtime
