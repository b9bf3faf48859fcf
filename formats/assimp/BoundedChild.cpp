#include "formats/assimp/BoundedChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/Signals.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above, while Clang answers through __has_feature. That test is
// nested because a preprocessor without __has_feature could not parse it in a combined condition.
#define TOLVARIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVARIN_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TOLVARIN_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace assimp {
namespace {

#ifdef TOLVARIN_ADDRESS_SANITIZER
// ASan reserves a huge shadow address range, so an address-space limit is unusable with it. The
// parent polls resident memory instead.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr int kPollMilliseconds = 10;
/// The pipe's buffer asked for (the system's default most allow unprivileged): a reply of
/// megabytes crosses in a few turns instead of one per 64 KiB. The reply states its length first,
/// so that the parent reads it into room allocated once.
constexpr int kPipeBytes = 1 << 20;

// The child's exit codes besides 0 (the reply is complete).
constexpr int kExitOutOfMemory = 101;
constexpr int kExitWriteFailed = 102;
constexpr int kExitThrew = 103;
constexpr int kExitSanitizer = 104;

/// A number from /proc/<pid>/statm (field 0: address space, 1: resident) in bytes; 0 when unknown.
std::uint64_t Statm(pid_t pid, int field) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128] = {};
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  unsigned long long values[2] = {0, 0};
  if (std::sscanf(text, "%llu %llu", &values[0], &values[1]) != 2) return 0;
  // statm counts pages: 25600 pages of 4096 bytes are 100 MiB. The field must be 0 or 1.
  return values[field] * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

/// Lowers a limit to value (never raises it above what the process already has).
void Limit(int resource, rlim_t soft, rlim_t hard) {
  rlimit current{};
  if (getrlimit(resource, &current) != 0) return;
  // An unprivileged process cannot raise its hard limit, and asking for more would make the whole
  // call fail. With soft 10 and hard 20 in force, a request for 30 and 31 leaves 10 and 20.
  if (current.rlim_max != RLIM_INFINITY) hard = std::min(hard, current.rlim_max);
  rlimit wanted{std::min(soft, hard), hard};
  if (current.rlim_cur != RLIM_INFINITY && current.rlim_cur < wanted.rlim_cur) wanted.rlim_cur = current.rlim_cur;
  (void)setrlimit(resource, &wanted);
}

/// The write end of the pipe in a child of RunBounded; -1 elsewhere.
int replyFd = -1;

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    // An interrupted write is retried and a partial one continues from where it stopped. An empty
    // reply succeeds without any write.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void RunChild(int fd, const std::function<std::vector<std::uint8_t>()>& work, const ChildLimits& limits,
                           pid_t parent) {
  // Should the parent end without killing the child (SIGKILL, a crash), the kernel does it; a
  // parent that ended before this line is seen through getppid.
  (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(kExitThrew);
  // The parent's handlers (removing its temporary files) are not the child's business.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXCPU, SIG_DFL);
  Limit(RLIMIT_CORE, 0, 0);
  Limit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds) + 1);
  if (!kAddressSanitizer) {
    const rlim_t space = static_cast<rlim_t>(Statm(getpid(), 0) + limits.memoryBytes);
    Limit(RLIMIT_AS, space, space);
  }
  std::set_new_handler([] { _exit(kExitOutOfMemory); });
#ifdef TOLVARIN_ADDRESS_SANITIZER
  // The sanitizers catch a crash themselves and exit with status 1 after their report.
  __sanitizer_set_death_callback([] { _exit(kExitSanitizer); });
#endif
  replyFd = fd;
  try {
    SendReply(work());
  } catch (const std::bad_alloc&) {
    _exit(kExitOutOfMemory);
  } catch (...) {
    _exit(kExitThrew);
  }
  _exit(kExitThrew);  // not reached: SendReply ends the child
}

std::string SignalText(int sig) {
  const char* name = strsignal(sig);
  return "signal " + std::to_string(sig) + (name ? std::string(", ") + name : std::string());
}

} // namespace

bool SendReply(std::span<const std::uint8_t> bytes) {
  if (replyFd < 0) return false;
  const std::uint64_t length = bytes.size();
  const bool sent = WriteAll(replyFd, reinterpret_cast<const std::uint8_t*>(&length), sizeof length) &&
                    WriteAll(replyFd, bytes.data(), bytes.size());
  _exit(sent ? 0 : kExitWriteFailed);
}

std::string MemoryText(std::uint64_t bytes) {
  if (bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
  // Adding half a MiB rounds to the nearest one. 1.5 GiB is no whole number of GiB and prints as
  // "1536 MiB".
  return std::to_string((bytes + (1u << 19)) >> 20) + " MiB";
}

ChildLimits DefaultLimits() {
  ChildLimits limits;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  const std::uint64_t physical = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
  // Half the physical memory, at most 2 GiB: a 3 GiB machine gives 1536 MiB, a 16 GiB one 2 GiB.
  // An unknown size also gives 2 GiB.
  limits.memoryBytes = physical > 0 ? std::min(2 * kGiB, physical / 2) : 2 * kGiB;
  limits.cpuSeconds = 30;
  // A child that blocks uses no CPU time, so only this limit ends it.
  limits.wallSeconds = 60;
  return limits;
}

base::Result<std::vector<std::uint8_t>> RunBounded(const std::function<std::vector<std::uint8_t>()>& work,
                                                      const ChildLimits& limits) {
  using base::Error;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return Error{std::string("cannot start the reader: ") + std::strerror(errno)};
  (void)fcntl(fds[0], F_SETPIPE_SZ, kPipeBytes);  // a smaller pipe only costs turns
  // The child starts out resident in the pages it shares with the parent; under ASan its growth
  // beyond them is what counts.
  const std::uint64_t residentAtStart = kAddressSanitizer ? Statm(getpid(), 1) : 0;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    const int e = errno;
    close(fds[0]);
    close(fds[1]);
    return Error{std::string("cannot start the reader: ") + std::strerror(e)};
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(fds[1], work, limits, parent);
  }
  // An interrupt of the tool kills the child on its way out (until the child is reaped).
  const base::RegisteredChild registered(pid);
  close(fds[1]);
  const int fd = fds[0];
  // Readable once the child has ended, so that the wait for its status ends then rather than at
  // the next turn of the clock; without one (an old kernel) the clock's turns find it.
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

  // Read while the child writes (a pipe holds 64 KiB to 1 MiB), watch the clock (and, under ASan, the
  // child's memory), and reap the child whatever happens.
  enum class Stop { None, Clock, Memory, Reply } stopped = Stop::None;
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::uint8_t> reply;
  std::uint64_t stated = 0;  ///< the reply's length, which comes first
  std::size_t lengthGot = 0;
  std::size_t got = 0;  ///< of reply, the bytes read; the rest is room for the next read
  bool open = true, reaped = false, statusKnown = false;
  int status = 0;
  rusage usage{};
  while (open || !reaped) {
    pollfd p[2] = {{fd, POLLIN, 0}, {ended, POLLIN, 0}};
    pollfd* watched = open ? p : p + 1;
    const nfds_t count = (open ? 1 : 0) + (!reaped && ended >= 0 ? 1 : 0);
    (void)poll(count > 0 ? watched : nullptr, count, kPollMilliseconds);
    if (open && (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const bool length = lengthGot < sizeof stated;
      // Once the length is known the reply has its room, with a byte more that finds a reply
      // longer than it says; a full room ends the reading.
      const ssize_t n = length ? read(fd, reinterpret_cast<char*>(&stated) + lengthGot, sizeof stated - lengthGot)
                               : read(fd, reply.data() + got, reply.size() - got);
      if (n > 0 && length) {
        lengthGot += static_cast<std::size_t>(n);
        if (lengthGot == sizeof stated) {
          if (stated > limits.memoryBytes) {
            if (stopped == Stop::None && !reaped) {
              kill(pid, SIGKILL);
              stopped = Stop::Reply;
            }
          } else {
            reply.resize(static_cast<std::size_t>(stated) + 1);
          }
        }
      } else if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fd);
        open = false;
      }
    }
    if (!reaped) {
      const pid_t done = wait4(pid, &status, WNOHANG, &usage);
      if (done == pid) reaped = statusKnown = true;
      else if (done < 0 && errno != EINTR) reaped = true;  // reaped by someone else (SIGCHLD ignored)
    }
    const auto elapsed = std::chrono::steady_clock::now() - started;
    const bool late = elapsed > std::chrono::seconds(limits.wallSeconds);
    if (!reaped && stopped == Stop::None) {
      if (late) {
        kill(pid, SIGKILL);
        stopped = Stop::Clock;
      } else if (kAddressSanitizer && Statm(pid, 1) > residentAtStart + limits.memoryBytes) {
        kill(pid, SIGKILL);
        stopped = Stop::Memory;
      }
    }
    // Nothing but the child writes to the pipe; should anything keep it open after the child
    // ended, the clock still ends the wait.
    if (reaped && open && late) {
      close(fd);
      open = false;
    }
  }

  if (ended >= 0) close(ended);
  reply.resize(got);

  const std::string memory = "the reader ran out of memory (limit " + MemoryText(limits.memoryBytes) + ")";
  const std::string slow = "the reader took longer than ";
  switch (stopped) {
  case Stop::Clock: return Error{slow + std::to_string(limits.wallSeconds) + " s"};
  case Stop::Memory: return Error{memory};
  case Stop::Reply: return Error{"the reader's reply is larger than " + MemoryText(limits.memoryBytes)};
  case Stop::None: break;
  }
  if (statusKnown && WIFEXITED(status)) {
    switch (WEXITSTATUS(status)) {
    case 0: return reply;
    case kExitOutOfMemory: return Error{memory};
    case kExitThrew: return Error{"the reader failed with an unexpected exception"};
    case kExitWriteFailed: return Error{"the reader could not send its reply"};
    case kExitSanitizer: return Error{"the reader crashed (the sanitizer's report is on standard error)"};
    default: return Error{"the reader stopped with exit status " + std::to_string(WEXITSTATUS(status))};
    }
  }
  if (statusKnown && WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const long cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec;
    if (sig == SIGXCPU || (sig == SIGKILL && cpu >= limits.cpuSeconds)) {
      return Error{slow + std::to_string(limits.cpuSeconds) + " s"};
    }
    return Error{"the reader crashed (" + SignalText(sig) + ")"};
  }
  return reply;
}

} // namespace assimp
