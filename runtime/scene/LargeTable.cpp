/*
 * Keeps the largest failed block size in one atomic, so several threads may report at once.
 */
#include "runtime/scene/LargeTable.h"

#include <atomic>

namespace runtime {
namespace {

std::atomic<std::size_t> shortfall{0};

} // namespace

std::size_t KeyTableShortfall() { return shortfall.load(); }

void ClearKeyTableShortfall() { shortfall.store(0); }

void NoteKeyTableShortfall(std::size_t bytes) {
  std::size_t seen = shortfall.load();
  // A failed exchange reloads seen, so a larger size stored meanwhile ends the loop.
  while (bytes > seen && !shortfall.compare_exchange_weak(seen, bytes)) {
  }
}

} // namespace runtime
