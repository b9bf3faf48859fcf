/*
 * Fills standard streams missing at startup, then checks at the end that output was delivered. The
 * guard runs before other files are opened and records a closed output for the failure text. Write
 * failures noted in between wait in an atomic until the final flush and close.
 */
#include "cli/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/Interrupt.h"

namespace cli {
namespace {

bool outputClosedAtStart = false;
std::atomic<int> firstOutputFailure{0};

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

/// Puts /dev/null on fd, opened for the direction the stream is not used in.
void Occupy(int fd, int flags) {
  const int opened = ::open("/dev/null", flags | O_CLOEXEC);
  if (opened < 0) return;
  // With descriptor 0 open and 1 closed, open itself returns 1, so only close-on-exec needs
  // clearing.
  if (opened != fd) {
    (void)::dup2(opened, fd); // clears close-on-exec on fd
    ::close(opened);
  } else {
    (void)::fcntl(fd, F_SETFD, 0);
  }
}

} // namespace

void GuardStandardStreams() {
  // In order: a freshly opened descriptor takes the lowest free number.
  if (!IsOpen(STDIN_FILENO)) Occupy(STDIN_FILENO, O_WRONLY);
  if (!IsOpen(STDOUT_FILENO)) {
    outputClosedAtStart = true;
    Occupy(STDOUT_FILENO, O_RDONLY);
  }
  if (!IsOpen(STDERR_FILENO)) Occupy(STDERR_FILENO, O_RDONLY);
}

std::string StandardOutputFailure(int error) {
  // Writing to the read-only /dev/null on descriptor 1 gives EBADF.
  return std::string("cannot write to standard output: ") +
         (outputClosedAtStart && error == EBADF ? "it is closed" : std::strerror(error));
}

void NoteStandardOutputFailure(int error) {
  int none = 0;
  // Only 0 is replaced: after ENOSPC then EIO, ENOSPC stays.
  if (error != 0) firstOutputFailure.compare_exchange_strong(none, error);
}

base::Status FinishStandardOutput() {
  errno = 0;
  int error = std::fflush(stdout) != 0 ? errno : 0;
  // The error flag carries no errno, so EIO stands in when none was noted.
  if (error == 0 && std::ferror(stdout)) error = firstOutputFailure.load() != 0 ? firstOutputFailure.load() : EIO;
  if (std::fclose(stdout) != 0 && error == 0) error = errno;
  if (error == 0) return {};
  if (error == EPIPE) EndOnClosedOutput();
  return base::Error{StandardOutputFailure(error)};
}

} // namespace cli
