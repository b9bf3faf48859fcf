#include "base/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "base/Signals.h"

namespace base {
namespace fs = std::filesystem;

namespace {

using Pieces = std::span<const std::span<const std::uint8_t>>;

bool WriteAll(int fd, Pieces pieces) {
  for (const auto& piece : pieces) {
    const std::uint8_t* data = piece.data();
    std::size_t size = piece.size();
    while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  return true;
}

std::string Reason(int error) { return std::strerror(error); }

/// ".tolvarin-" and six random letters and digits: 20 bytes whatever the target's name is, so that
/// a name as long as the file system allows still has a temporary file beside it.
fs::path TemporaryName(const fs::path& folder) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  std::string name = ".tolvarin-";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return folder / (name + ".tmp");
}

/// A named temporary file in folder, created with the permissions a new file gets (0666 less the
/// umask, the folder's default ACL) and registered for removal on a signal; -1 with errno set
/// when none can be created. The name is registered before the file is made, so that no signal
/// finds the file unregistered; only a signal in the moment after a name turns out to be taken
/// (by chance, one in 62^6) could remove another's file.
int CreateNamedTemporary(const fs::path& folder, fs::path& name, std::optional<RegisteredTemporary>& registration) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(folder);
    registration.emplace(name);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    const int error = errno;
    registration.reset();
    errno = error;
    if (error != EEXIST) return -1;
  }
  name.clear();
  return -1;
}

/// The folder's entry for a rename is only durable once the folder itself is synced. A failure
/// here cannot be undone (the new file is in place and complete), so it is not reported: some
/// file systems refuse to sync a folder at all.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

/// The descriptor (1 or 2) this process already writes the file through, or -1.
int StandardStreamOf(const struct stat& file) {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && SameFile(stream, file)) return fd;
  }
  return -1;
}

bool HasAccessControlList(const fs::path& file) {
  return ::getxattr(file.c_str(), "system.posix_acl_access", nullptr, 0) >= 0;
}

/// Whether renaming a new file over `file` (a regular file) keeps what it was: its links, owner,
/// set-id bits and ACL, and whether the folder lets the rename happen at all.
bool RenameKeepsTheFile(const fs::path& file, const struct stat& st) {
  if (st.st_nlink != 1 || st.st_uid != ::geteuid() || (st.st_mode & (S_ISUID | S_ISGID)) != 0) return false;
  if (HasAccessControlList(file)) return false;
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

/// Writes the pieces into the file at `path` itself (or into `stream`, a descriptor it is already
/// open as), truncating a regular file first.
Status WriteInPlace(const fs::path& requested, const fs::path& path, int stream, bool truncate, Pieces pieces) {
  const bool own = stream < 0;
  const int fd = own ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0666)
                     : stream;
  if (fd < 0) return Error{"cannot write '" + requested.string() + "': " + Reason(errno)};
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bool ok = WriteAll(fd, pieces);
  // A pipe or a terminal cannot be synced; a regular file must be, as a replaced one is.
  if (ok && regular && ::fsync(fd) != 0) ok = false;
  int error = errno;
  if (own && ::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) return {};
  return Error{"cannot write '" + requested.string() + "': " + Reason(error) +
               (regular ? " (the file is written in place and may now be cut short)" : "")};
}

enum class Outcome { Done, KeepGroupInPlace };

/// Writes a new file in target's folder and renames it over target. previous: what target is
/// now (a regular file whose permissions and group the new one takes), or null for a new file.
/// KeepGroupInPlace when the new file cannot have the old one's group.
Result<Outcome> Replace(const fs::path& requested, const fs::path& target, const struct stat* previous, Pieces pieces,
                        bool named) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // An unnamed file has no name to leave behind, whatever ends the process before the link.
  int fd = named ? -1 : ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  const bool unnamed = fd >= 0;
  fs::path temporary;
  std::optional<RegisteredTemporary> registration;
  if (!unnamed) {
    fd = CreateNamedTemporary(folder, temporary, registration);
    if (fd < 0) return Error{"cannot create a file in '" + folder.string() + "': " + Reason(errno)};
  }
  auto fail = [&](int error) -> Result<Outcome> {
    if (fd >= 0) ::close(fd);
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return Error{"cannot write '" + requested.string() + "': " + Reason(error)};
  };
  if (!WriteAll(fd, pieces)) return fail(errno);
  if (previous) {
    if (::fchmod(fd, previous->st_mode & 07777) != 0) return fail(errno);
    struct stat now {};
    if (::fstat(fd, &now) != 0) return fail(errno);
    if (now.st_gid != previous->st_gid && ::fchown(fd, static_cast<uid_t>(-1), previous->st_gid) != 0) {
      (void)fail(errno);
      return Outcome::KeepGroupInPlace;
    }
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (unnamed) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = TemporaryName(folder);
      registration.emplace(temporary);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
      error = errno;
      registration.reset();
      temporary.clear();
      if (error != EEXIST) break;
    }
    if (temporary.empty()) {
      // Without /proc the unnamed file cannot be given a name: write a named one instead.
      ::close(fd);
      fd = -1;
      if (error == ENOENT) return Replace(requested, target, previous, pieces, true);
      return fail(error);
    }
  }
  const int closing = fd;
  fd = -1;
  if (::close(closing) != 0) return fail(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  registration.reset();
  SyncFolder(folder);
  return Outcome::Done;
}

} // namespace

Status WriteFileAtomically(const fs::path& requested, Pieces pieces, NewFile newFile) {
  const bool named = newFile == NewFile::Named;
  struct stat st {};
  if (::stat(requested.c_str(), &st) != 0) {
    if (errno != ENOENT) return Error{"cannot write '" + requested.string() + "': " + Reason(errno)};
    struct stat link {};
    if (::lstat(requested.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // A dangling link: the file it names is created, and the link stays a link.
      return WriteInPlace(requested, requested, -1, true, pieces);
    }
    auto replaced = Replace(requested, requested, nullptr, pieces, named);
    if (!replaced) return replaced.error();
    return {};
  }
  if (S_ISDIR(st.st_mode)) return Error{"cannot write '" + requested.string() + "': it is a folder"};
  if (const int stream = StandardStreamOf(st); stream >= 0) {
    return WriteInPlace(requested, requested, stream, false, pieces);
  }
  if (!S_ISREG(st.st_mode)) return WriteInPlace(requested, requested, -1, false, pieces);

  // Through a link, the file it names is what is replaced.
  fs::path target = requested;
  struct stat link {};
  if (::lstat(requested.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(requested.c_str(), nullptr), &std::free);
    if (!resolved) return WriteInPlace(requested, requested, -1, true, pieces);
    target = resolved.get();
  }
  if (RenameKeepsTheFile(target, st)) {
    auto replaced = Replace(requested, target, &st, pieces, named);
    if (!replaced) return replaced.error();
    if (*replaced == Outcome::Done) return {};
  }
  return WriteInPlace(requested, target, -1, true, pieces);
}

} // namespace base
