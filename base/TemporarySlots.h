#pragma once
// The table behind RegisteredTemporary, shared by its registration (TemporarySlots.cpp) and the
// signal handlers that read it (Signals.cpp). Two files so that code which only registers names
// (the replacement rule set) does not bring the handlers, and sigaction, with it.
#include <climits>

#include <atomic>

#include "base/Signals.h"

namespace base::detail {

// A slot is Free, being Filled by the thread that took it, or Armed: the handler removes the
// files of armed slots only, so it never reads a path while it is written.
enum SlotState : int { kFree, kFilling, kArmed };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

// Static storage, constant-initialised: valid before main and through exit.
extern Slot temporarySlots[RegisteredTemporary::kTemporarySlots];

} // namespace base::detail
