// SIGINT and SIGTERM remove the registered temporary files and end the process with 128 plus the
// signal; a write through a named temporary file killed part way leaves the target as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/AtomicWrite.h"
#include "base/Signals.h"
#include "tests/support/TestFiles.h"

namespace {

using testsupport::FolderEntries;
using testsupport::ReadFile;
using testsupport::WriteFile;

class Folder {
public:
  Folder() : path(testsupport::MakeTempFolder("signals")) {}
  ~Folder() { testsupport::RemoveFolder(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

bool Exists(const std::string& path) { return testsupport::Exists(path); }

/// The child's exit status, or -1 when it did not exit by itself.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

TEST(Signals, RemoveRegisteredTemporariesAndEndTheProcessWith128PlusTheSignal) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Folder tmp;
    const std::string temporary = tmp / ".tolvarin-abcdef.tmp";
    const std::string released = tmp / ".tolvarin-kept.tmp";
    const pid_t child = ::fork();
    if (child == 0) {
      base::RemoveTemporariesOnSignals();
      WriteFile(released, "renamed meanwhile");
      { base::RegisteredTemporary done(released); }
      WriteFile(temporary, "half a file");
      base::RegisteredTemporary registration(temporary);
      ::raise(signal);
      ::_exit(0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(ExitStatus(status), 128 + signal);
    EXPECT_FALSE(Exists(temporary));
    EXPECT_TRUE(Exists(released)) << "a file no longer registered was removed";
  }
}

TEST(Signals, ASignalTheProcessIgnoresStaysIgnored) {
  Folder tmp;
  const std::string temporary = tmp / ".tolvarin-ignored.tmp";
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGTERM, SIG_IGN);
    base::RemoveTemporariesOnSignals();
    WriteFile(temporary, "kept");
    base::RegisteredTemporary registration(temporary);
    ::raise(SIGTERM);
    ::_exit(7);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(ExitStatus(status), 7);
  EXPECT_TRUE(Exists(temporary));
}

TEST(Signals, SigtermDuringANamedTemporaryWriteLeavesTheTargetAndNoTemporary) {
  // The child writes a large file through a named temporary file; once the parent sees the
  // temporary file, it sends SIGTERM. Zero pages make the bytes, so the child holds no memory.
  Folder tmp;
  const std::string target = tmp / "file.out";
  for (std::size_t size = std::size_t{256} << 20; size <= (std::size_t{2} << 30); size *= 2) {
    SCOPED_TRACE(size);
    WriteFile(target, "previous");
    void* zeros = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    const pid_t child = ::fork();
    if (child == 0) {
      base::RemoveTemporariesOnSignals();
      const std::span<const std::uint8_t> pieces[] = {{static_cast<const std::uint8_t*>(zeros), size}};
      ::_exit(base::WriteFileAtomically(target, pieces, base::NewFile::Named).ok() ? 0 : 1);
    }
    bool sent = false;
    int status = -1;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (!sent && FolderEntries(tmp.path).size() > 1) {
        ::kill(child, SIGTERM);
        sent = true;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::munmap(zeros, size);
    if (!sent) continue; // done before the parent looked: try a larger file
    EXPECT_EQ(ExitStatus(status), 128 + SIGTERM);
    EXPECT_EQ(FolderEntries(tmp.path), std::vector<std::string>{"file.out"});
    EXPECT_EQ(ReadFile(target), "previous");
    return;
  }
  GTEST_SKIP() << "every write ended before its temporary file was seen";
}

} // namespace
