/*
 * Records failed allocations in a process-wide flag: the constructor clears old failures before
 * installing the handler, Failed also asks the key tables, and the destructor restores the
 * previous handler.
 */
#include "cli/AllocationWatch.h"

#include <atomic>

#include "runtime/scene/LargeTable.h"

namespace cli {
namespace {

std::atomic<bool> allocationFailed{false};

void NoteAndGiveUp() {
  allocationFailed.store(true);
  // A new handler that returned would make operator new try again without end.
  throw std::bad_alloc();
}

} // namespace

AllocationWatch::AllocationWatch() {
  allocationFailed.store(false);
  runtime::ClearKeyTableShortfall();
  previous = std::set_new_handler(NoteAndGiveUp);
}

AllocationWatch::~AllocationWatch() { std::set_new_handler(previous); }

bool AllocationWatch::Failed() const { return allocationFailed.load() || runtime::KeyTableShortfall() != 0; }

} // namespace cli
