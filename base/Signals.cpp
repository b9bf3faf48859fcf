#include "base/Signals.h"

#include <signal.h>
#include <unistd.h>

#include "base/TemporarySlots.h"

namespace base {
namespace {

extern "C" void RemoveTemporariesAndExit(int signal) {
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

} // namespace base
