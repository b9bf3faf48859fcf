#include "base/Signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "base/TemporarySlots.h"

namespace base {
namespace {

// A child's pid, 0 when the slot is free.
std::atomic<pid_t> children[RegisteredChild::kChildSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler reads the children");

extern "C" void RemoveTemporariesAndExit(int signal) {
  for (std::atomic<pid_t>& child : children) {
    const pid_t pid = child.load(std::memory_order_acquire);
    if (pid > 0) ::kill(pid, SIGKILL);
  }
  for (detail::Slot& slot : detail::temporarySlots) {
    if (slot.state.load(std::memory_order_acquire) == detail::kArmed) ::unlink(slot.path);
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
