// The host's writes through the one replacement rule set: a new file renamed over the target
// where that keeps what the target was, the target itself written in place where it does not
// (devices, FIFOs, mount points, linked, foreign or attributed files, standard output), names up
// to the file system's limit, errors that name the file, and no temporary file left behind. The
// module's export goes through the same rule set; tests/plugin_export/ReplaceTest.cpp covers the
// same kinds of target from its side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <optional>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/AtomicWrite.h"
#include "tests/support/TestFiles.h"

namespace {

using testsupport::FolderEntries;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr char kNew[] = "the new content\n";
constexpr uid_t kNobody = 65534;

class Folder {
public:
  Folder() : path(testsupport::MakeTempFolder("base")) {}
  ~Folder() { testsupport::RemoveFolder(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

base::Status Save(const std::string& out, base::NewFile newFile = base::NewFile::UnnamedWherePossible) {
  const std::span<const std::uint8_t> piece{reinterpret_cast<const std::uint8_t*>(kNew), sizeof kNew - 1};
  const std::span<const std::uint8_t> pieces[] = {piece.first(4), piece.subspan(4)};
  return base::WriteFileAtomically(out, pieces, newFile);
}

std::string Why(const base::Status& status) { return status ? "" : status.error().message; }

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
  return info;
}

/// An access ACL of the owner, one more user (r), the group, the mask and the others, in the
/// kernel's layout; false where the file system takes none.
bool SetAccessControlList(const std::string& file) {
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  struct {
    std::uint32_t version = 2;
    Entry entries[5] = {{0x01, 6, ~0u}, {0x02, 4, kNobody}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 4, ~0u}};
  } acl;
  return ::setxattr(file.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) == 0;
}

/// What body gives when run in a child process as user and group 65534 (this process is root).
std::string AsNobody(const std::function<std::string()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    const std::string said = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 ? body() : "cannot become 65534";
    const bool sent = ::write(ends[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(ends[1]);
  std::string said;
  char chunk[512];
  for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<std::size_t>(n));
  ::close(ends[0]);
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child failed";
}

enum class Expect { Replaced, InPlace };

struct TargetCase {
  const char* name;
  /// Prepares the target in the folder and gives the path to write to; an empty path skips the
  /// case (what it needs is not there, and says so in the test's output).
  std::function<std::string(const Folder&)> prepare;
  Expect expect;
  /// The file that the write must have changed, when it is not the path written to.
  const char* written = nullptr;
  /// Written by user 65534 when this process is root.
  bool asNobodyWhenRoot = false;
};

std::vector<TargetCase> TargetCases() {
  return {
      {"no file yet", [](const Folder& d) { return d / "new.out"; }, Expect::Replaced},
      {"a regular file", [](const Folder& d) { WriteFile(d / "old.out", "old"); return d / "old.out"; },
       Expect::Replaced},
      {"a name of 255 bytes", [](const Folder& d) { return d / (std::string(251, 'n') + ".out"); }, Expect::Replaced},
      {"a name of 255 bytes over a file",
       [](const Folder& d) {
         const std::string file = d / (std::string(251, 'n') + ".out");
         WriteFile(file, "old");
         return file;
       },
       Expect::Replaced},
      {"a link to a regular file",
       [](const Folder& d) {
         WriteFile(d / "real.out", "old");
         ::symlink("real.out", (d / "link.out").c_str());
         return d / "link.out";
       },
       Expect::Replaced, "real.out"},
      // The link is replaced by the file; the place it names is not created.
      {"a dangling link",
       [](const Folder& d) {
         ::symlink("never-created.out", (d / "dangling.out").c_str());
         return d / "dangling.out";
       },
       Expect::Replaced},
      {"a file with a second name",
       [](const Folder& d) {
         WriteFile(d / "one.out", "old");
         ::link((d / "one.out").c_str(), (d / "two.out").c_str());
         return d / "one.out";
       },
       Expect::InPlace, "two.out"},
      {"a set-user-id file",
       [](const Folder& d) {
         WriteFile(d / "setuid.out", "old");
         ::chmod((d / "setuid.out").c_str(), 04700);
         return d / "setuid.out";
       },
       Expect::InPlace},
      {"a file of another owner",
       [](const Folder& d) -> std::string {
         WriteFile(d / "theirs.out", "old");
         if (::geteuid() != 0 || ::chown((d / "theirs.out").c_str(), kNobody, kNobody) != 0) return {};
         return d / "theirs.out";
       },
       Expect::InPlace},
      {"a file with an access control list",
       [](const Folder& d) -> std::string {
         WriteFile(d / "acl.out", "old");
         return SetAccessControlList(d / "acl.out") ? d / "acl.out" : std::string();
       },
       Expect::InPlace},
      // Any attribute a rename would lose, not only an ACL.
      {"a file with a user attribute",
       [](const Folder& d) -> std::string {
         WriteFile(d / "noted.out", "old");
         return ::setxattr((d / "noted.out").c_str(), "user.note", "kept", 4, 0) == 0 ? d / "noted.out" : std::string();
       },
       Expect::InPlace},
      // Root may write any folder: the file is then another user's, who writes it.
      {"a writable file in a folder that is not",
       [](const Folder& d) -> std::string {
         ::chmod(d.path.c_str(), 0755);
         ::mkdir((d / "locked").c_str(), 0755);
         WriteFile(d / "locked/file.out", "old");
         if (::geteuid() == 0) {
           if (::chown((d / "locked/file.out").c_str(), kNobody, kNobody) != 0) return {};
         } else {
           ::chmod((d / "locked").c_str(), 0555);
         }
         return d / "locked/file.out";
       },
       Expect::InPlace, nullptr, true},
  };
}

TEST(FileReplacement, ReplacesWhereARenameKeepsTheTargetAndWritesInPlaceElsewhere) {
  std::vector<std::string> skipped;
  for (const base::NewFile newFile : {base::NewFile::UnnamedWherePossible, base::NewFile::Named}) {
    for (const TargetCase& c : TargetCases()) {
      SCOPED_TRACE(std::string(c.name) + (newFile == base::NewFile::Named ? ", named temporary file" : ""));
      Folder tmp;
      const std::string target = c.prepare(tmp);
      if (target.empty()) {
        if (newFile == base::NewFile::Named) skipped.push_back(c.name);
        continue;
      }
      const std::string written = c.written ? tmp / c.written : target;
      struct stat old {};
      const bool existed = ::stat(written.c_str(), &old) == 0;
      const std::string folder = written.substr(0, written.rfind('/'));
      auto expected = FolderEntries(folder);

      ASSERT_EQ(c.asNobodyWhenRoot && ::geteuid() == 0 ? AsNobody([&] { return Why(Save(target, newFile)); })
                                                       : Why(Save(target, newFile)),
                "");
      EXPECT_EQ(ReadFile(written), kNew);
      EXPECT_EQ(ReadFile(target), kNew);
      if (existed) {
        const struct stat now = StatOf(written);
        if (c.expect == Expect::InPlace) {
          EXPECT_EQ(now.st_ino, old.st_ino) << "not written in place";
          EXPECT_EQ(now.st_uid, old.st_uid);
        } else {
          EXPECT_NE(now.st_ino, old.st_ino) << "not replaced";
          EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777);
          EXPECT_EQ(now.st_gid, old.st_gid);
        }
      }
      if (std::string(c.name) == "a file with a user attribute") {
        char note[8] = {};
        EXPECT_EQ(::getxattr(written.c_str(), "user.note", note, sizeof note), 4);
      }
      if (std::find(expected.begin(), expected.end(), written.substr(folder.size() + 1)) == expected.end()) {
        expected.push_back(written.substr(folder.size() + 1));
        std::sort(expected.begin(), expected.end());
      }
      EXPECT_EQ(FolderEntries(folder), expected) << "a temporary file was left behind";
      ::chmod((tmp / "locked").c_str(), 0755);
    }
  }
  // Reported after every case that could run has run.
  if (!skipped.empty()) {
    std::string names;
    for (const std::string& name : skipped) names += (names.empty() ? "" : "; ") + name;
    GTEST_SKIP() << "this system cannot set up: " << names;
  }
}

// Devices and pipes are written as they are, never renamed over or emptied, named directly or
// through a link; nothing appears beside them.
TEST(FileReplacement, SpecialFilesAreWrittenAndLeftAsTheyAre) {
  Folder tmp;
  const std::string pipe = tmp / "pipe.out";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::optional<std::string> piped;
  std::thread reader([&] { piped = ReadFile(pipe); });
  const std::string pipeError = Why(Save(pipe));
  reader.join();
  EXPECT_EQ(pipeError, "");
  EXPECT_EQ(piped, kNew);
  EXPECT_TRUE(S_ISFIFO(StatOf(pipe).st_mode));

  ASSERT_EQ(::symlink("/dev/null", (tmp / "null.out").c_str()), 0);
  EXPECT_EQ(Why(Save(tmp / "null.out")), "");
  struct stat link {};
  ASSERT_EQ(::lstat((tmp / "null.out").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));

  std::vector<std::string> names = {"null.out", "pipe.out"};
  if (::mknod((tmp / "device.out").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) { // the null device
    EXPECT_EQ(Why(Save(tmp / "device.out")), "");
    EXPECT_TRUE(S_ISCHR(StatOf(tmp / "device.out").st_mode));
    names.insert(names.begin(), "device.out");
  } else {
    const std::string why = std::strerror(errno);
    EXPECT_EQ(FolderEntries(tmp.path), names);
    GTEST_SKIP() << "pipe and link written; cannot make a device here (" << why << ")";
  }
  EXPECT_EQ(FolderEntries(tmp.path), names);
}

// A file bound over another (as into a container) cannot be renamed over; it is written in place.
TEST(FileReplacement, AMountPointIsWrittenInPlace) {
  Folder tmp;
  WriteFile(tmp / "source.out", "old");
  WriteFile(tmp / "bound.out", "");
  if (::mount((tmp / "source.out").c_str(), (tmp / "bound.out").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind a file here: " << std::strerror(errno);
  }
  const std::string error = Why(Save(tmp / "bound.out"));
  EXPECT_EQ(::umount2((tmp / "bound.out").c_str(), MNT_DETACH), 0);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadFile(tmp / "source.out"), kNew);
  EXPECT_EQ(FolderEntries(tmp.path), (std::vector<std::string>{"bound.out", "source.out"}));
}

/// Runs body in a child process with its standard output on fd; gives the child's exit status.
int InChild(int fd, const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    ::_exit(body() ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileReplacement, StandardOutputIsWrittenThroughItsDescriptor) {
  Folder tmp;
  // Redirected to a file: the file the shell opened gets the content (a rename would leave it
  // empty), at the descriptor's offset.
  const std::string file = tmp / "redirected.out";
  const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(out, 0);
  ASSERT_EQ(::write(out, "> ", 2), 2);
  const ino_t inode = StatOf(file).st_ino;
  EXPECT_EQ(InChild(out, [] { return Save("/dev/stdout").ok(); }), 0);
  ::close(out);
  EXPECT_EQ(StatOf(file).st_ino, inode);
  EXPECT_EQ(ReadFile(file), std::string("> ") + kNew);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string got;
  std::thread reader([&] {
    char chunk[4096];
    for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
  });
  const int status = InChild(ends[1], [] { return Save("/dev/stdout").ok(); });
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(got, kNew);
}

TEST(FileReplacement, ErrorsNameTheFileAndTheReasonAndWriteNothing) {
  Folder tmp;
  WriteFile(tmp / "file", "not a folder");
  ASSERT_EQ(::mkdir((tmp / "taken").c_str(), 0755), 0);
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {tmp / "missing/new.out", "No such file or directory"},
      {tmp / "file/new.out", "Not a directory"},
      {tmp / "taken", "it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Why(Save(c.path)), "cannot write '" + c.path + "': " + c.reason);
  }
  EXPECT_EQ(FolderEntries(tmp.path), (std::vector<std::string>{"file", "taken"}));
  EXPECT_EQ(ReadFile(tmp / "file"), "not a folder");
}

// Run as another user, as fopen would: a file that user may not write is refused and kept.
TEST(FileReplacement, AFileThatMayNotBeWrittenIsRefusedAndKept) {
  Folder tmp;
  const std::string file = tmp / "readonly.out";
  WriteFile(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(tmp.path.c_str(), 0777), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(90);
    ::_exit(Why(Save(file)) == "cannot write '" + file + "': Permission denied" ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(FolderEntries(tmp.path), std::vector<std::string>{"readonly.out"});
}

} // namespace
