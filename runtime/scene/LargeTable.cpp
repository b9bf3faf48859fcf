/*
 * Records the largest key-table block that failed to allocate, and faults in pages before they are
 * written.
 */
#include "runtime/scene/LargeTable.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>

namespace runtime {
namespace {

std::atomic<std::size_t> shortfall{0};

constexpr std::uintptr_t kPage = 4096;

} // namespace

void Populate(void* block, std::size_t bytes) {
  // Rounds inward to whole pages: 10000 bytes at address 4100 give 8192 to 12288.
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kPage - 1);
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

std::size_t KeyTableShortfall() { return shortfall.load(); }

void ClearKeyTableShortfall() { shortfall.store(0); }

void NoteKeyTableShortfall(std::size_t bytes) {
  std::size_t seen = shortfall.load();
  // A failed exchange reloads seen, so a larger size from another thread is kept.
  while (bytes > seen && !shortfall.compare_exchange_weak(seen, bytes)) {
  }
}

} // namespace runtime
