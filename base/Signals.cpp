/*
 * Ties process-ending signals to cleanup: registered children are killed, registered temporary
 * files are unlinked, and the process leaves through _exit. Registrations claim entries of fixed
 * tables by compare-and-swap and their destructors free them, while the handlers walk the same
 * tables without locks or allocation. SIGINT and SIGTERM always take the cleanup path once
 * installed. SIGBUS takes it only when the faulting address lies in an armed mapping.
 */
#include "base/Signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/TemporarySlots.h"

namespace base {
namespace {

// A child's pid, 0 when the slot is free.
std::atomic<pid_t> children[RegisteredChild::kChildSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler reads the children");

// A mapped file's range and name, read by the handler once the state is kArmed.
struct MappingSlot {
  // Guards the plain fields below: they are written only under kFilling and read only after an
  // acquire load sees kArmed.
  std::atomic<int> state{detail::kFree};
  std::uintptr_t begin = 0;
  std::size_t size = 0;
  char name[PATH_MAX] = {};
};
MappingSlot mappings[RegisteredMapping::kMappingSlots];

void KillChildrenAndRemoveTemporaries() {
  for (std::atomic<pid_t>& child : children) {
    const pid_t pid = child.load(std::memory_order_acquire);
    // The test matters beyond skipping free slots: kill with pid 0 would signal the caller's whole
    // process group.
    if (pid > 0) ::kill(pid, SIGKILL);
  }
  for (detail::Slot& slot : detail::temporarySlots) {
    if (slot.state.load(std::memory_order_acquire) == detail::kArmed) ::unlink(slot.path);
  }
}

extern "C" void RemoveTemporariesAndExit(int signal) {
  KillChildrenAndRemoveTemporaries();
  ::_exit(128 + signal);
}

void WriteText(const char* text) {
  std::size_t left = std::strlen(text);
  // A write may take only part of the text, so the loop goes on from the first unwritten byte. An
  // interrupted write is retried; other failures give up quietly so that the cleanup still runs.
  while (left > 0) {
    const ssize_t done = ::write(STDERR_FILENO, text, left);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    text += done;
    left -= static_cast<std::size_t>(done);
  }
}

extern "C" void ReportFaultInMappedFile(int, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (MappingSlot& mapping : mappings) {
    if (mapping.state.load(std::memory_order_acquire) != detail::kArmed) continue;
    // Comparing the offset with size avoids forming begin + size, which could overflow. With begin
    // 0x1000 and size 0x2000, addresses 0x1000 to 0x2FFF match.
    if (address < mapping.begin || address - mapping.begin >= mapping.size) continue;
    WriteText(program_invocation_short_name);
    WriteText(": ");
    WriteText(mapping.name);
    WriteText(": cannot read it: the file was shortened, or a read of it failed, while it was being read\n");
    KillChildrenAndRemoveTemporaries();
    ::_exit(1);
  }
  // Not a mapped file's page: the fault is the program's own, and returning with the default
  // action back in place lets it end the process as it would have.
  ::signal(SIGBUS, SIG_DFL);
}

void InstallMappingHandler() {
  struct sigaction action {};
  action.sa_sigaction = &ReportFaultInMappedFile;
  // Without SA_SIGINFO the handler would not be passed the siginfo_t that holds the faulting
  // address.
  action.sa_flags = SA_SIGINFO;
  ::sigemptyset(&action.sa_mask);
  ::sigaddset(&action.sa_mask, SIGINT);
  ::sigaddset(&action.sa_mask, SIGTERM);
  ::sigaction(SIGBUS, &action, nullptr);
}

void Install(int signal) {
  struct sigaction previous {};
  // A null new action only queries the current one, so an ignored signal is left untouched.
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

RegisteredMapping::RegisteredMapping(const void* begin, std::size_t size, std::string_view name) {
  // A static local is initialised once even when threads race here, so the handler is in place
  // before any slot is armed.
  static const bool installed = (InstallMappingHandler(), true);
  (void)installed;
  if (begin == nullptr || size == 0 || name.size() >= PATH_MAX) return;
  for (int i = 0; i < kMappingSlots; ++i) {
    int expected = detail::kFree;
    if (!mappings[i].state.compare_exchange_strong(expected, detail::kFilling, std::memory_order_acq_rel)) continue;
    mappings[i].begin = reinterpret_cast<std::uintptr_t>(begin);
    mappings[i].size = size;
    std::memcpy(mappings[i].name, name.data(), name.size());
    mappings[i].name[name.size()] = '\0';
    // The release store comes last, so a handler that sees kArmed also sees the complete range and
    // name.
    mappings[i].state.store(detail::kArmed, std::memory_order_release);
    slot = i;
    return;
  }
}

RegisteredMapping::~RegisteredMapping() {
  if (slot >= 0) mappings[slot].state.store(detail::kFree, std::memory_order_release);
}

} // namespace base
