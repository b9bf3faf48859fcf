#include "base/Signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace base {
namespace {

// A slot is Free, being Filled by the thread that took it, or Armed: the handler removes the
// files of armed slots only, so it never reads a path while it is written.
enum SlotState : int { kFree, kFilling, kArmed };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};

// Static storage, constant-initialised: valid before main and through exit.
Slot slots[RegisteredTemporary::kTemporarySlots];

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

// A child's pid, 0 when the slot is free.
std::atomic<pid_t> children[RegisteredChild::kChildSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler reads the children");

extern "C" void RemoveTemporariesAndExit(int signal) {
  for (std::atomic<pid_t>& child : children) {
    const pid_t pid = child.load(std::memory_order_acquire);
    if (pid > 0) ::kill(pid, SIGKILL);
  }
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kArmed) ::unlink(slot.path);
  }
  ::_exit(128 + signal);
}

void Install(int signal) {
  struct sigaction previous {};
  if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = &RemoveTemporariesAndExit;
  ::sigemptyset(&action.sa_mask);
  // Both signals are held while either's handler runs, so the files are removed once.
  ::sigaddset(&action.sa_mask, SIGINT);
  ::sigaddset(&action.sa_mask, SIGTERM);
  ::sigaction(signal, &action, nullptr);
}

} // namespace

void RemoveTemporariesOnSignals() {
  Install(SIGINT);
  Install(SIGTERM);
}

RegisteredTemporary::RegisteredTemporary(const std::filesystem::path& file) {
  const std::string& text = file.native();
  if (text.size() >= PATH_MAX) return;
  for (int i = 0; i < kTemporarySlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) continue;
    std::memcpy(slots[i].path, text.c_str(), text.size() + 1);
    slots[i].state.store(kArmed, std::memory_order_release);
    slot = i;
    return;
  }
}

void RegisteredTemporary::Release() {
  if (slot < 0) return;
  slots[slot].state.store(kFree, std::memory_order_release);
  slot = -1;
}

RegisteredChild::RegisteredChild(pid_t child) {
  for (int i = 0; i < kChildSlots; ++i) {
    pid_t expected = 0;
    if (children[i].compare_exchange_strong(expected, child, std::memory_order_acq_rel)) {
      slot = i;
      return;
    }
  }
}

RegisteredChild::~RegisteredChild() {
  if (slot >= 0) children[slot].store(0, std::memory_order_release);
}

} // namespace base
