// Where a saved scene goes: a new file renamed over the target where that keeps what the target
// was, the target itself written in place where it does not (devices, FIFOs, linked or foreign
// files, standard output), names up to the file system's limit, and no temporary file left, not
// even by SIGINT or SIGTERM. Every written scene is loaded back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "GltfTestSupport.h"
#include "base/AtomicWrite.h"
#include "base/Signals.h"
#include "formats/gltf/Document.h"
#include "formats/gltf/SceneWriter.h"

namespace gltftest {
namespace {

gltf::CameraAnimation Flight() {
  gltf::CameraAnimation c;
  c.name = "Saved";
  c.yfov = 0.7;
  c.times = {0.0f, 0.5f, 1.0f};
  c.translations = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  c.rotations = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  return c;
}

gltf::Status SaveScene(const fs::path& out, base::NewFile newFile = base::NewFile::UnnamedWherePossible) {
  gltf::Document doc = gltf::EmptyDocument();
  const gltf::CameraAnimation camera = Flight();
  if (newFile == base::NewFile::UnnamedWherePossible) return gltf::WriteScene(doc, &camera, out);
  // The named path, through the same writer the scene save uses, with the bytes of a saved scene.
  TempDir scratch;
  if (gltf::Status s = gltf::WriteScene(doc, &camera, scratch / out.filename()); !s) return s;
  const std::vector<std::uint8_t> bytes = ReadBytes(scratch / out.filename());
  const std::span<const std::uint8_t> pieces[] = {bytes};
  return base::WriteFileAtomically(out, pieces, base::NewFile::Named);
}

/// The scene a save writes is one camera with three keys, whatever the path it took.
void ExpectSavedScene(const fs::path& file) {
  auto doc = gltf::LoadDocument(file);
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  ASSERT_EQ(doc->model.nodes.size(), 1u);
  EXPECT_EQ(doc->model.nodes[0].name, "Saved");
  EXPECT_EQ(doc->model.accessors.at(0).count, 3u);
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

ino_t Inode(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

/// A minimal access ACL (user::rw-, user:65534:r--, group::r--, mask::r--, other::r--) in the
/// kernel's xattr layout; false where the file system takes none.
bool SetAccessControlList(const fs::path& file) {
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  struct {
    std::uint32_t version = 2;
    Entry entries[5] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 4, 65534}, {0x04, 4, 0xFFFFFFFF}, {0x10, 4, 0xFFFFFFFF},
                        {0x20, 4, 0xFFFFFFFF}};
  } acl;
  return ::setxattr(file.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) == 0;
}

enum class Expect { Replaced, InPlace };

struct TargetCase {
  const char* name;
  /// Prepares the target in the folder and gives the path to save to; an empty path skips the
  /// case (what it needs is not there).
  std::function<fs::path(const fs::path& folder)> prepare;
  Expect expect;
  /// The file that the save must have changed, when it is not the path saved to.
  const char* written = nullptr;
};

std::vector<TargetCase> TargetCases() {
  return {
      {"no file yet", [](const fs::path& d) { return d / "new.glb"; }, Expect::Replaced},
      {"a regular file", [](const fs::path& d) { WriteText(d / "old.glb", "old"); return d / "old.glb"; },
       Expect::Replaced},
      {"a name of 255 bytes", [](const fs::path& d) { return d / (std::string(251, 'n') + ".glb"); }, Expect::Replaced},
      {"a name of 255 bytes over a file",
       [](const fs::path& d) {
         const fs::path file = d / (std::string(250, 'n') + ".gltf");
         WriteText(file, "old");
         return file;
       },
       Expect::Replaced},
      {"a link to a regular file",
       [](const fs::path& d) {
         WriteText(d / "real.glb", "old");
         fs::create_symlink("real.glb", d / "link.glb");
         return d / "link.glb";
       },
       Expect::Replaced, "real.glb"},
      {"a file with a second name",
       [](const fs::path& d) {
         WriteText(d / "one.glb", "old");
         fs::create_hard_link(d / "one.glb", d / "two.glb");
         return d / "one.glb";
       },
       Expect::InPlace, "two.glb"},
      {"a dangling link",
       [](const fs::path& d) {
         fs::create_symlink("created.glb", d / "dangling.glb");
         return d / "dangling.glb";
       },
       Expect::InPlace, "created.glb"},
      {"a set-user-id file",
       [](const fs::path& d) {
         WriteText(d / "setuid.glb", "old");
         fs::permissions(d / "setuid.glb", fs::perms::set_uid | fs::perms::owner_all);
         return d / "setuid.glb";
       },
       Expect::InPlace},
      {"a file of another owner",
       [](const fs::path& d) -> fs::path {
         WriteText(d / "theirs.glb", "old");
         if (::geteuid() != 0 || ::chown((d / "theirs.glb").c_str(), 65534, 65534) != 0) return {};
         return d / "theirs.glb";
       },
       Expect::InPlace},
      {"a file with an access control list",
       [](const fs::path& d) -> fs::path {
         WriteText(d / "acl.glb", "old");
         return SetAccessControlList(d / "acl.glb") ? d / "acl.glb" : fs::path();
       },
       Expect::InPlace},
      {"a writable file in a folder that is not",
       [](const fs::path& d) -> fs::path {
         if (::geteuid() == 0) return {}; // root writes any folder
         fs::create_directory(d / "locked");
         WriteText(d / "locked" / "file.glb", "old");
         fs::permissions(d / "locked", fs::perms::owner_write, fs::perm_options::remove);
         return d / "locked" / "file.glb";
       },
       Expect::InPlace},
  };
}

TEST(SceneSave, ReplacesWhereARenameKeepsTheTargetAndWritesInPlaceElsewhere) {
  for (const base::NewFile newFile : {base::NewFile::UnnamedWherePossible, base::NewFile::Named}) {
    for (const TargetCase& c : TargetCases()) {
      SCOPED_TRACE(std::string(c.name) + (newFile == base::NewFile::Named ? ", named temporary file" : ""));
      TempDir tmp;
      const fs::path target = c.prepare(tmp.Path());
      if (target.empty()) continue;
      const fs::path written = c.written ? tmp / c.written : target;
      const ino_t before = Inode(written);
      struct stat old {};
      const bool existed = ::stat(written.c_str(), &old) == 0;
      const auto listing = Listing(tmp.Path());

      const gltf::Status s = SaveScene(target, newFile);
      ASSERT_TRUE(s.ok()) << s.error().message;
      ExpectSavedScene(written);
      ExpectSavedScene(target);
      if (target != written) {
        EXPECT_TRUE(fs::is_symlink(target) || fs::equivalent(target, written));
      }
      if (c.expect == Expect::InPlace && existed) {
        EXPECT_EQ(Inode(written), before) << "not written in place";
      }
      if (c.expect == Expect::Replaced && existed) {
        EXPECT_NE(Inode(written), before) << "not replaced";
        struct stat now {};
        ASSERT_EQ(::stat(written.c_str(), &now), 0);
        EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777);
        EXPECT_EQ(now.st_gid, old.st_gid);
      }
      auto expected = listing;
      expected.insert(written.filename().string());
      EXPECT_EQ(Listing(written.parent_path()), expected) << "a temporary file was left behind";
      if (fs::exists(tmp / "locked")) fs::permissions(tmp / "locked", fs::perms::owner_write, fs::perm_options::add);
    }
  }
}

TEST(SceneSave, AFifoIsWrittenInPlace) {
  TempDir tmp;
  const fs::path fifo = tmp / "pipe.gltf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::uint8_t> got;
  std::thread reader([&] { got = ReadBytes(fifo); });
  const gltf::Status s = SaveScene(fifo);
  reader.join();
  ASSERT_TRUE(s.ok()) << s.error().message;
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  WriteBytes(tmp / "got.gltf", got);
  ExpectSavedScene(tmp / "got.gltf");
  EXPECT_EQ(Listing(tmp.Path()), (std::set<std::string>{"got.gltf", "pipe.gltf"}));
}

TEST(SceneSave, ALinkToADeviceLeavesTheDevice) {
  TempDir tmp;
  fs::create_symlink("/dev/null", tmp / "null.glb");
  ASSERT_TRUE(SaveScene(tmp / "null.glb").ok());
  EXPECT_TRUE(fs::is_symlink(tmp / "null.glb"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(Listing(tmp.Path()), std::set<std::string>{"null.glb"});
}

/// Runs body in a child process with its standard output on fd; gives the child's wait status.
int InChild(int fd, const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    ::_exit(body() ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(SceneSave, StandardOutputIsWrittenThroughItsDescriptor) {
  TempDir tmp;
  // Redirected to a file: the file the shell opened gets the scene (a rename would leave it empty).
  // A path without the .glb extension is written as a .gltf.
  const fs::path file = tmp / "redirected.gltf";
  const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(out, 0);
  const ino_t inode = Inode(file);
  EXPECT_EQ(InChild(out, [] { return SaveScene("/dev/stdout").ok(); }), 0);
  ::close(out);
  EXPECT_EQ(Inode(file), inode);
  ExpectSavedScene(file);

  // A pipe.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::vector<std::uint8_t> got;
  std::thread reader([&] {
    std::uint8_t chunk[4096];
    ssize_t n;
    while ((n = ::read(ends[0], chunk, sizeof chunk)) > 0) got.insert(got.end(), chunk, chunk + n);
  });
  const int status = InChild(ends[1], [] { return SaveScene("/dev/stdout").ok(); });
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(status, 0);
  WriteBytes(tmp / "piped.gltf", got);
  ExpectSavedScene(tmp / "piped.gltf");
}

/// The child's exit status, or -1 when it did not exit by itself.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

TEST(Signals, RemoveRegisteredTemporariesAndEndTheProcessWith128PlusTheSignal) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TempDir tmp;
    const fs::path temporary = tmp / ".tolvarin-abcdef.tmp";
    const fs::path released = tmp / ".tolvarin-kept.tmp";
    const pid_t child = ::fork();
    if (child == 0) {
      base::RemoveTemporariesOnSignals();
      WriteText(released, "renamed meanwhile");
      { base::RegisteredTemporary done(released); }
      WriteText(temporary, "half a scene");
      base::RegisteredTemporary registration(temporary);
      ::raise(signal);
      ::_exit(0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(ExitStatus(status), 128 + signal);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(released)) << "a file no longer registered was removed";
  }
}

TEST(Signals, ASignalTheProcessIgnoresStaysIgnored) {
  TempDir tmp;
  const fs::path temporary = tmp / ".tolvarin-ignored.tmp";
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGTERM, SIG_IGN);
    base::RemoveTemporariesOnSignals();
    WriteText(temporary, "kept");
    base::RegisteredTemporary registration(temporary);
    ::raise(SIGTERM);
    ::_exit(7);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(ExitStatus(status), 7);
  EXPECT_TRUE(fs::exists(temporary));
}

TEST(Signals, SigtermDuringANamedTemporaryWriteLeavesTheTargetAndNoTemporary) {
  // The child writes a large file through a named temporary file; once the parent sees the
  // temporary file, it sends SIGTERM. Zero pages make the bytes, so the child holds no memory.
  TempDir tmp;
  const fs::path target = tmp / "scene.glb";
  for (std::size_t size = std::size_t{256} << 20; size <= (std::size_t{2} << 30); size *= 2) {
    SCOPED_TRACE(size);
    WriteText(target, "previous");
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
      if (!sent && Listing(tmp.Path()).size() > 1) {
        ::kill(child, SIGTERM);
        sent = true;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::munmap(zeros, size);
    if (!sent) continue; // done before the parent looked: try a larger file
    EXPECT_EQ(ExitStatus(status), 128 + SIGTERM);
    EXPECT_EQ(Listing(tmp.Path()), std::set<std::string>{"scene.glb"});
    EXPECT_EQ(ReadBytes(target), std::vector<std::uint8_t>({'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}));
    return;
  }
  GTEST_SKIP() << "every write ended before its temporary file was seen";
}

} // namespace
} // namespace gltftest
