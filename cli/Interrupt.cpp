#include "cli/Interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace cli {
namespace {

constexpr int kSlots = 8;
constexpr std::size_t kPathSize = 4096;

/// A slot is written only while it is not published (`used` false), and read by the handler only
/// while it is, so that the handler never sees half a path.
struct Slot {
  std::atomic<bool> used{false};
  char path[kPathSize];
};
Slot slots[kSlots];
std::atomic<int> claimed[kSlots];

struct sigaction previous[2];

/// Files first, then the folders they were in.
void RemoveGuarded() {
  for (Slot& s : slots) {
    if (s.used.load()) (void)::unlink(s.path);
  }
  for (Slot& s : slots) {
    if (s.used.load()) (void)::rmdir(s.path);
  }
}

void OnSignal(int signal) {
  RemoveGuarded();
  const struct sigaction& before = previous[signal == SIGINT ? 0 : 1];
  if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN &&
      before.sa_handler != nullptr) {
    before.sa_handler(signal);
  }
  ::_exit(128 + signal);
}

} // namespace

void HandleInterrupts() {
  struct sigaction action{};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, &previous[0]);
  sigaction(SIGTERM, &action, &previous[1]);
  ::signal(SIGPIPE, SIG_IGN);
  // Beyond a file-size limit (ulimit -f) a write then fails with EFBIG, which the writer reports
  // and cleans up after, instead of the process being killed with its temporaries left behind.
  ::signal(SIGXFSZ, SIG_IGN);
}

InterruptCleanup::InterruptCleanup(const std::string& path) {
  if (path.size() >= kPathSize) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (!claimed[i].compare_exchange_strong(expected, 1)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].used.store(true);
    slot = i;
    return;
  }
}

InterruptCleanup::~InterruptCleanup() {
  if (slot < 0) return;
  slots[slot].used.store(false);
  claimed[slot].store(0);
}

void EndOnClosedOutput() {
  RemoveGuarded();
  ::_exit(128 + SIGPIPE);
}

} // namespace cli
