#include "base/FileReplacement.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace base {
namespace {

// Attempts at an unused temporary name before giving up; each name has 64 random bits.
constexpr int kNameAttempts = 64;
// What the copy into a file written in place moves per read and write.
constexpr std::size_t kCopyBlock = std::size_t{1} << 20;
// The one extended attribute that a new file in the same folder gets again by itself.
constexpr char kSecurityLabel[] = "security.selinux";

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

unsigned long long RandomBits() {
  unsigned long long bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
  // No entropy yet: a name that only has to differ from names tried before, since O_EXCL, not
  // unpredictability, is what keeps a planted file or link from being used.
  static unsigned long long counter = 0;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (static_cast<unsigned long long>(now.tv_nsec) << 20) ^ static_cast<unsigned long long>(getpid()) ^
         (++counter * 0x9E3779B97F4A7C15ull);
}

// A fresh temporary name in folder. Short and of one length whatever the target is called, so it
// fits wherever the target's name fits.
std::string TemporaryName(const std::string& folder) {
  char name[40];
  std::snprintf(name, sizeof name, "/.tolvarin-%016llx.tmp", RandomBits());
  return folder + name;
}

// The path fopen would write to: a link to an existing file is followed, any other name is used as
// it stands (so a dangling link is replaced by the new file instead of creating its destination).
bool ResolveTarget(const char* target, std::string& resolved, struct stat& info, bool& exists) {
  resolved = target;
  if (lstat(target, &info) != 0) {
    exists = false;
    return errno == ENOENT;
  }
  exists = true;
  if (S_ISLNK(info.st_mode)) {
    if (stat(target, &info) != 0) {
      exists = false;
      return errno == ENOENT;
    }
    // Only a regular file is replaced, so only its own path is needed; a link to a pipe (such as
    // /dev/stdout) names nothing realpath could give.
    if (!S_ISREG(info.st_mode)) return true;
    char* real = realpath(target, nullptr);
    if (real == nullptr) return false;
    resolved = real;
    std::free(real);
  }
  return true;
}

// A file without a name in folder; -1 where the file system keeps no such files (or folder may
// not be written).
int CreateUnnamed(const std::string& folder, unsigned int mode) {
  return open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode & 0666);
}

// An unnamed file gets its name through its /proc entry (linking the descriptor itself needs a
// privilege); without /proc the named way is taken from the start.
bool CanNameUnnamedFiles() { return access("/proc/self/fd", X_OK) == 0; }

bool LinkUnnamed(int fd, const std::string& path) {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Extended attributes (ACLs above all) stay with the inode and would not come to a new file.
bool HasAttributesARenameLoses(const std::string& path) {
  const ssize_t size = llistxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return false; // none, or none that this file system keeps
  std::string names(static_cast<std::size_t>(size), '\0');
  const ssize_t listed = llistxattr(path.c_str(), names.data(), names.size());
  if (listed < 0) return true; // they changed in between: take the careful way
  for (std::size_t at = 0; at < static_cast<std::size_t>(listed); at += std::strlen(names.c_str() + at) + 1) {
    if (std::strcmp(names.c_str() + at, kSecurityLabel) != 0) return true;
  }
  return false;
}

bool WriteAll(int out, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(out, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

/// The descriptor (1 or 2) this process already writes the file through, or -1.
int StandardStreamOf(const struct stat& file) {
  for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat info{};
    if (fstat(stream, &info) == 0 && info.st_dev == file.st_dev && info.st_ino == file.st_ino) return stream;
  }
  return -1;
}

std::string StagingFolder() {
  const char* folder = secure_getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

} // namespace

FileReplacement::~FileReplacement() { Discard(); }

bool FileReplacement::Open(const char* target, NewFile newFile, SignalCleanup cleanup) {
  Discard();
  error = 0;
  leftEmpty = false;
  namedOnly = newFile == NewFile::Named;
  registerTemporaries = cleanup == SignalCleanup::RegisterTemporaries;
  if (OpenTarget(target)) return true;
  const int why = errno != 0 ? errno : EIO;
  Discard();
  error = why;
  return false;
}

bool FileReplacement::OpenTarget(const char* target) {
  errno = 0;
  if (target == nullptr || *target == '\0') {
    errno = ENOENT;
    return false;
  }
  struct stat info{};
  bool exists = false;
  if (!ResolveTarget(target, targetPath, info, exists)) return false;
  if (!targetPath.empty() && targetPath.back() == '/') {
    errno = EISDIR;
    return false;
  }
  folder = FolderOf(targetPath);
  targetExisted = exists;
  if (!exists) return OpenReplacing(nullptr);
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (const int stream = StandardStreamOf(info); stream >= 0) {
    fd = stream;
    borrowed = true;
    way = Way::Stream;
    return true;
  }
  if (!S_ISREG(info.st_mode)) return OpenStream();
  // A file fopen could not open for writing is not replaced either.
  if (faccessat(AT_FDCWD, targetPath.c_str(), W_OK, AT_EACCESS) != 0) return false;
  return OpenReplacing(&info) || OpenInPlace();
}

bool FileReplacement::OpenReplacing(const struct stat* existing) {
  if (existing != nullptr) {
    const bool renameKeepsAll = existing->st_nlink == 1 && existing->st_uid == geteuid() &&
                                (existing->st_mode & (S_ISUID | S_ISGID)) == 0 &&
                                !HasAttributesARenameLoses(targetPath);
    if (!renameKeepsAll) return false;
  }
  // A new file: 0666 narrowed by the umask, as for any new file.
  const unsigned int mode = existing != nullptr ? existing->st_mode & 0777 : 0666;
  if (!CreateBeside(mode)) return false;
  way = Way::Replace;
  if (existing == nullptr) return true;
  // The new file takes the old one's permissions and group; where it cannot, a rename would
  // change them, so the old file is written in place instead.
  struct stat made{};
  if (fchmod(fd, mode) == 0 && fstat(fd, &made) == 0 &&
      (made.st_gid == existing->st_gid || fchown(fd, static_cast<uid_t>(-1), existing->st_gid) == 0)) {
    return true;
  }
  close(fd);
  fd = -1;
  unnamed = false;
  if (!doomedPath.empty()) unlink(doomedPath.c_str());
  ForgetDoomed();
  way = Way::None;
  return false;
}

bool FileReplacement::CreateBeside(unsigned int mode) {
  if (!namedOnly && CanNameUnnamedFiles()) {
    fd = CreateUnnamed(folder, mode);
    if (fd >= 0) {
      unnamed = true;
      return true;
    }
    // The file system may keep no unnamed files (EOPNOTSUPP); a named file is tried whatever the
    // reason, since the attempt costs nothing.
  }
  std::string path;
  fd = CreateNamed(folder, mode, path);
  if (fd < 0) return false;
  doomedPath = std::move(path);
  return true;
}

// A new file under a fresh name in place, open for reading and writing; -1 when none can be made.
// Its name is registered (when asked) before the file is made, so that no signal finds the file
// unregistered; the registration stays in doomedRegistration for the caller to keep or drop.
int FileReplacement::CreateNamed(const std::string& place, unsigned int mode, std::string& path) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    path = TemporaryName(place);
    if (registerTemporaries) doomedRegistration.emplace(path);
    // O_EXCL: never an existing file, never a link, whoever planted it.
    const int made = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0666);
    if (made >= 0) return made;
    const int why = errno;
    doomedRegistration.reset();
    errno = why;
    if (why != EEXIST) break;
  }
  path.clear();
  return -1;
}

bool FileReplacement::OpenInPlace() {
  targetFd = open(targetPath.c_str(), O_WRONLY | O_CLOEXEC);
  if (targetFd < 0) return false;
  way = Way::InPlace;
  // The staging file: beside the target where the folder allows (the same disk, so that a full
  // disk shows while the old content is still whole), else in the temporary folder. It has no
  // name: unnamed from the start, or a named one removed at once.
  for (const std::string& place : {folder, StagingFolder()}) {
    fd = namedOnly ? -1 : CreateUnnamed(place, 0600);
    if (fd >= 0) return true;
    std::string path;
    fd = CreateNamed(place, 0600, path);
    if (fd >= 0) {
      unlink(path.c_str());
      doomedRegistration.reset();
      return true;
    }
  }
  // Nowhere to stage the content: it goes straight into the file, as with fopen("wb").
  fd = targetFd;
  targetFd = -1;
  way = Way::Stream;
  if (ftruncate(fd, 0) != 0) {
    close(fd);
    fd = -1;
    way = Way::None;
    return false;
  }
  targetTouched = true;
  return true;
}

bool FileReplacement::OpenStream() {
  fd = open(targetPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  way = Way::Stream;
  return true;
}

bool FileReplacement::Write(const void* data, std::size_t size) {
  if (fd < 0) {
    error = EBADF;
    return false;
  }
  if (!WriteAll(fd, static_cast<const char*>(data), size)) {
    error = errno;
    return false;
  }
  // A file that Commit will sync is sent to the disk while the rest is made, so that the sync
  // waits for the last blocks only. A hint: where it is refused the sync does all the work.
  if (way == Way::Replace) (void)sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return true;
}

bool FileReplacement::Commit() {
  errno = 0;
  bool done = false;
  switch (way) {
  case Way::None:
    errno = EBADF;
    break;
  case Way::Replace:
    done = CommitReplacing();
    break;
  case Way::InPlace:
    done = CommitInPlace();
    break;
  case Way::Stream: {
    // A regular file written straight in is synced as any other; a device or pipe has nothing to
    // sync. A borrowed standard stream stays open for its owner.
    struct stat info{};
    const bool regular = targetTouched || (borrowed && fstat(fd, &info) == 0 && S_ISREG(info.st_mode));
    const bool synced = !regular || fsync(fd) == 0;
    int why = errno;
    bool closed = true;
    if (!borrowed) {
      closed = close(fd) == 0;
      if (!closed && synced) why = errno;
    }
    fd = -1;
    done = synced && closed;
    errno = why;
    break;
  }
  }
  if (!done) {
    const int why = errno != 0 ? errno : EIO;
    const bool emptied = targetTouched;
    Discard();
    error = why;
    leftEmpty = emptied;
    return false;
  }
  Reset();
  return true;
}

// An unnamed file is given a short-lived name beside the target, for the rename over it.
bool FileReplacement::LinkUnnamedAsTemporary() {
  for (int attempt = 0; attempt < kNameAttempts && doomedPath.empty(); ++attempt) {
    const std::string name = TemporaryName(folder);
    if (registerTemporaries) doomedRegistration.emplace(name);
    if (LinkUnnamed(fd, name)) {
      doomedPath = name;
    } else {
      const int why = errno;
      doomedRegistration.reset();
      errno = why;
      if (why != EEXIST) return false;
    }
  }
  if (doomedPath.empty()) return false;
  unnamed = false;
  return true;
}

// An unnamed file is linked in only here, once complete: a new target under its own name in one
// step, an old one under a short-lived name that the rename then moves over it. A process killed
// between that link and the rename leaves the short-lived name behind, unless the host's signal
// handling removes it: the one moment of the unnamed way at which a temporary file can be left.
bool FileReplacement::CommitReplacing() {
  // Synced before it gets the target's name, so that a crash after the rename finds the whole
  // content.
  if (fsync(fd) != 0) return false;
  if (unnamed) {
    if (!targetExisted) {
      if (LinkUnnamed(fd, targetPath)) {
        unnamed = false;
        doomedPath = targetPath; // removed again if the close fails
        const bool closed = close(fd) == 0;
        fd = -1;
        if (!closed) return false;
        doomedPath.clear();
        SyncFolder();
        return true;
      }
      if (errno != EEXIST) return false;
      // A file of that name came meanwhile: it is replaced as an old one would be.
    }
    if (!LinkUnnamedAsTemporary()) return false;
  }
  const bool closed = close(fd) == 0;
  fd = -1;
  if (!closed) return false;
  if (rename(doomedPath.c_str(), targetPath.c_str()) != 0) {
    // A target that is a mount point (a file bound into a container) cannot be renamed over but
    // can be written: it gets the finished content in place.
    if (errno != EBUSY && errno != EXDEV) return false;
    const int finished = open(doomedPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (finished < 0) return false;
    targetFd = open(targetPath.c_str(), O_WRONLY | O_CLOEXEC);
    const bool copied = targetFd >= 0 && CopyInto(finished);
    const int why = errno;
    close(finished);
    errno = why;
    if (!copied) return false;
    unlink(doomedPath.c_str());
    ForgetDoomed();
    return true;
  }
  ForgetDoomed();
  SyncFolder();
  return true;
}

bool FileReplacement::CommitInPlace() {
  const bool copied = CopyInto(fd);
  const int why = errno;
  close(fd); // the staging file, which has no name: gone with its descriptor
  fd = -1;
  errno = why;
  return copied;
}
bool FileReplacement::CopyInto(int from) {
  if (lseek(from, 0, SEEK_SET) != 0 || lseek(targetFd, 0, SEEK_SET) != 0) return false;
  if (ftruncate(targetFd, 0) != 0) return false;
  targetTouched = true;
  const std::unique_ptr<char[]> block(new (std::nothrow) char[kCopyBlock]);
  char fallback[4096];
  char* buffer = block != nullptr ? block.get() : fallback;
  const std::size_t size = block != nullptr ? kCopyBlock : sizeof fallback;
  for (;;) {
    const ssize_t got = read(from, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    if (!WriteAll(targetFd, buffer, static_cast<std::size_t>(got))) return false;
  }
  if (fsync(targetFd) != 0) return false;
  const bool closed = close(targetFd) == 0;
  targetFd = -1;
  return closed;
}

void FileReplacement::EmptyTarget() {
  // A file written in place whose copy failed holds part of the new content, or of the old one:
  // it is emptied, so that nothing takes it for a whole file.
  const int held = way == Way::Stream ? fd : targetFd;
  if (held >= 0 && ftruncate(held, 0) == 0) return;
  const int reopened = open(targetPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (reopened >= 0) close(reopened);
}

void FileReplacement::SyncFolder() const {
  // The rename is done and the whole, synced content is at the target whatever this gives: a
  // failure only means the new name might not survive a crash, and nothing can be undone now, so
  // it is not reported.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  (void)fsync(dir);
  close(dir);
}

void FileReplacement::Discard() {
  if (targetTouched) EmptyTarget();
  if (fd >= 0 && !borrowed) close(fd);
  if (targetFd >= 0) close(targetFd);
  if (!doomedPath.empty()) unlink(doomedPath.c_str());
  Reset();
}

void FileReplacement::Reset() {
  way = Way::None;
  fd = -1;
  targetFd = -1;
  unnamed = false;
  targetExisted = false;
  targetTouched = false;
  borrowed = false;
  ForgetDoomed();
  targetPath.clear();
  folder.clear();
}

void FileReplacement::ForgetDoomed() {
  doomedPath.clear();
  doomedRegistration.reset();
}

bool FileReplacement::Sink(void* context, const char* data, std::size_t size) {
  return static_cast<FileReplacement*>(context)->Write(data, size);
}

} // namespace base
