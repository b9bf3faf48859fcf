// How an export replaces an existing file: by rename only where that loses nothing, otherwise in
// place, keeping the file's inode with its links, owner, attributes and mode; special files are
// written and left as they are; no temporary file is left, even by an export that is killed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin_export/ExportHarness.h"

namespace exporttest {
namespace {

constexpr char kOldScript[] = "Vista Script File\n\nthe previous export\n";
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

struct stat StatOf(const std::string& path) {
  struct stat info{};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
  return info;
}

/// Runs body in a child process, as user and group 65534 when asked (this process must then be
/// root); gives the child's exit status, or -1 when it did not exit.
int InChild(bool asNobody, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (asNobody && (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0)) _exit(90);
    _exit(body());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class ReplaceTest : public ExportTest {
protected:
  void SetUp() override {
    ExportTest::SetUp();
    if (HasFatalFailure()) return;
    AddCamera("Camera01");
  }

  /// Exports frames 0 to 100 in the 4.0 dialect; true when the export reports success.
  bool ExportTo(const std::string& file) { return Export(file, DialogChoices{.useCameraKeys = false}).result == 1; }

  /// Whether path holds a whole script of frames 0 to 100.
  static bool HoldsTheScript(const std::string& path) {
    const std::string script = ReadFile(path).value_or("");
    return script.rfind("Vista Script File\n\n", 0) == 0 && Version4Lines(script).size() == 101u;
  }
};

TEST_F(ReplaceTest, HardLinkedScriptIsWrittenInPlaceUnderBothNames) {
  const std::string file = PathOf("flight.scr"), other = PathOf("other.scr");
  WriteFile(file, kOldScript);
  ASSERT_EQ(link(file.c_str(), other.c_str()), 0);
  const ino_t inode = StatOf(file).st_ino;
  ASSERT_TRUE(ExportTo(file));
  EXPECT_TRUE(HoldsTheScript(file));
  EXPECT_EQ(ReadFile(other), ReadFile(file));
  EXPECT_EQ(StatOf(file).st_ino, inode);
  EXPECT_EQ(StatOf(file).st_nlink, 2u);
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"flight.scr", "other.scr"}));
}

// What a rename would lose: another user's ownership, an access control list, set-id bits. Each
// file keeps its inode and with it what it had.
TEST_F(ReplaceTest, WhatARenameWouldLoseIsKept) {
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> give; // false: this system cannot give it
    std::function<void(const std::string&)> expectKept;
  };
  // An access ACL of the owner, one more user (rw), the group, the mask and the others.
  struct AclEntry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  struct Acl {
    std::uint32_t version = 2;
    AclEntry entries[5] = {{0x01, 6, ~0u}, {0x02, 6, 4242}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 4, ~0u}};
  };
  const Case cases[] = {
      {"another owner",
       [](const std::string& f) { return geteuid() == 0 && chown(f.c_str(), kNobody, kNoGroup) == 0; },
       [](const std::string& f) {
         EXPECT_EQ(StatOf(f).st_uid, kNobody);
         EXPECT_EQ(StatOf(f).st_gid, kNoGroup);
       }},
      {"an access control list",
       [](const std::string& f) {
         const Acl acl;
         return setxattr(f.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) == 0;
       },
       [](const std::string& f) {
         Acl read{};
         read.version = 0;
         EXPECT_EQ(getxattr(f.c_str(), "system.posix_acl_access", &read, sizeof read), static_cast<ssize_t>(sizeof read));
         EXPECT_EQ(read.entries[1].id, 4242u);
       }},
      {"set-id bits",
       [](const std::string& f) { return chmod(f.c_str(), 06755) == 0; },
       [](const std::string& f) {
         // Written by root they stay; the kernel clears them for anyone else who writes the file.
         if (geteuid() == 0) {
           EXPECT_EQ(StatOf(f).st_mode & 07777, 06755u);
         }
       }},
  };
  std::string notGiven;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = PathOf("flight.scr");
    WriteFile(file, kOldScript);
    if (!c.give(file)) {
      notGiven += notGiven.empty() ? c.what : std::string(", ") + c.what;
      std::remove(file.c_str());
      continue;
    }
    const ino_t inode = StatOf(file).st_ino;
    ASSERT_TRUE(ExportTo(file));
    EXPECT_TRUE(HoldsTheScript(file));
    EXPECT_EQ(StatOf(file).st_ino, inode);
    c.expectKept(file);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"flight.scr"});
    ASSERT_EQ(std::remove(file.c_str()), 0);
  }
  // Reported after every case that could run has run.
  if (!notGiven.empty()) GTEST_SKIP() << "this system cannot give a file " << notGiven;
}

// A file that may be written in a folder that may not: fopen would write it, so the export does,
// in place; whether the script can be staged in the temporary folder or nowhere. A new file
// cannot be made there.
TEST_F(ReplaceTest, WritableFileInAFolderThatMayNotBeWritten) {
  const std::string locked = PathOf("locked");
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  const std::string file = locked + "/flight.scr";
  const bool root = geteuid() == 0;
  // Root may write any folder: the export then runs in a child as another user.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  for (const char* staging : {"/tmp", "/proc"}) {
    SCOPED_TRACE(std::string("TMPDIR=") + staging);
    ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
    WriteFile(file, kOldScript);
    if (root) {
      ASSERT_EQ(chown(file.c_str(), kNobody, kNoGroup), 0);
    } else {
      ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    }
    const ino_t inode = StatOf(file).st_ino;
    const int status = InChild(root, [&] {
      setenv("TMPDIR", staging, 1);
      if (!ExportTo(file)) return 1;
      const ExportOutcome refused = Export(locked + "/new.scr", DialogChoices{.useCameraKeys = false});
      const bool told = refused.boxes.size() == 1 && refused.boxes[0].text == "Error creating output file!";
      return refused.result == 0 && told ? 0 : 2;
    });
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(HoldsTheScript(file));
    EXPECT_EQ(StatOf(file).st_ino, inode);
    EXPECT_EQ(FolderEntries(locked), std::vector<std::string>{"flight.scr"});
  }
}

// Devices and pipes are written in place and stay what they are, whether named directly or
// through a link; nothing else appears beside them.
TEST_F(ReplaceTest, SpecialFilesAreWrittenAndLeftAsTheyAre) {
  const std::string pipe = PathOf("pipe.scr");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  std::string piped;
  std::thread reader([&] {
    const int in = open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
    char block[4096];
    for (ssize_t got; in >= 0 && (got = read(in, block, sizeof block)) > 0;) piped.append(block, static_cast<std::size_t>(got));
    if (in >= 0) close(in);
  });
  const bool pipeWritten = ExportTo(pipe);
  reader.join();
  EXPECT_TRUE(pipeWritten);
  EXPECT_EQ(Version4Lines(piped).size(), 101u);
  EXPECT_TRUE(S_ISFIFO(StatOf(pipe).st_mode));

  const std::string link = PathOf("null.scr");
  ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
  EXPECT_TRUE(ExportTo(link));
  EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));

  std::vector<std::string> names = {"null.scr", "pipe.scr"};
  const std::string device = PathOf("device.scr");
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) { // the null device, made here
    EXPECT_TRUE(ExportTo(device));
    EXPECT_TRUE(S_ISCHR(StatOf(device).st_mode));
    names.insert(names.begin(), "device.scr");
  } else {
    const std::string why = std::strerror(errno);
    EXPECT_EQ(FolderEntries(folder), names);
    GTEST_SKIP() << "pipe and link written; cannot make a device here (" << why << ")";
  }
  EXPECT_EQ(FolderEntries(folder), names);
}

// Temporary names do not grow with the target's: a name of the longest length a folder allows
// is written new and replaced.
TEST_F(ReplaceTest, LongestNamesAreWrittenAndReplaced) {
  for (const std::size_t length : {248u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".scr";
    const std::string file = PathOf(name);
    ASSERT_TRUE(ExportTo(file));
    WriteFile(file, kOldScript);
    ASSERT_TRUE(ExportTo(file));
    EXPECT_TRUE(HoldsTheScript(file));
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{name});
    ASSERT_EQ(std::remove(file.c_str()), 0);
  }
}

// As with fopen, a link to an existing file is followed; a link that leads nowhere is replaced by
// the script, and its destination is not created.
TEST_F(ReplaceTest, DanglingLinkIsReplacedByTheScript) {
  const std::string link = PathOf("flight.scr");
  ASSERT_EQ(symlink(PathOf("missing.scr").c_str(), link.c_str()), 0);
  ASSERT_TRUE(ExportTo(link));
  EXPECT_TRUE(S_ISREG(StatOf(link).st_mode));
  EXPECT_TRUE(HoldsTheScript(link));
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"flight.scr"});
}

// A file bound over another (as into a container) cannot be renamed over; it is written in place.
TEST_F(ReplaceTest, MountPointIsWrittenInPlace) {
  const std::string source = PathOf("source.scr"), file = PathOf("flight.scr");
  WriteFile(source, kOldScript);
  WriteFile(file, "");
  if (mount(source.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind a file here: " << std::strerror(errno);
  }
  const bool exported = ExportTo(file);
  EXPECT_EQ(umount2(file.c_str(), MNT_DETACH), 0);
  EXPECT_TRUE(exported);
  EXPECT_TRUE(HoldsTheScript(source));
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"flight.scr", "source.scr"}));
}

// An export killed by SIGINT or SIGTERM, with no handler of the host, while it writes a long
// flight: the script was written to a file without a name, so nothing is left but the old file.
TEST_F(ReplaceTest, KilledExportLeavesNoTemporaryFile) {
  ASSERT_TRUE(scene.SetAnimRange(Interval(0, 160 * 10'000'000)).ok());
  const std::string file = PathOf("flight.scr");
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    WriteFile(file, kOldScript);
    const pid_t child = fork();
    if (child == 0) {
      (void)Export(file, DialogChoices{.useCameraKeys = false});
      _exit(0);
    }
    ASSERT_GT(child, 0);
    // Waits until the child has written a few MiB of the script into a file in the folder.
    bool writing = false;
    const std::string fds = "/proc/" + std::to_string(child) + "/fd/";
    for (int poll = 0; poll < 2000 && !writing; ++poll) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (int fd = 3; fd < 64 && !writing; ++fd) {
        char target[4096];
        const ssize_t length = readlink((fds + std::to_string(fd)).c_str(), target, sizeof target - 1);
        struct stat info{};
        writing = length > 0 && std::string(target, static_cast<std::size_t>(length)).rfind(folder + "/", 0) == 0 &&
                  stat((fds + std::to_string(fd)).c_str(), &info) == 0 && info.st_size > (4 << 20);
      }
    }
    kill(child, writing ? signal : SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(writing) << "the child never wrote a long script";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"flight.scr"});
    EXPECT_EQ(ReadFile(file), kOldScript);
  }
}

} // namespace
} // namespace exporttest
