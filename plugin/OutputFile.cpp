#include "plugin/OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Attempts at an unused temporary name before giving up; each name has 64 random bits.
constexpr int kNameAttempts = 64;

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
    char* real = realpath(target, nullptr);
    if (real == nullptr) return false;
    resolved = real;
    std::free(real);
  }
  return true;
}

} // namespace

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(const char* target) {
  Discard();
  if (target == nullptr || *target == '\0') return false;
  struct stat info{};
  bool exists = false;
  if (!ResolveTarget(target, targetPath, info, exists)) return false;
  if (!targetPath.empty() && targetPath.back() == '/') return false;
  unsigned int mode = 0666; // narrowed by the umask, as for any new file
  if (exists) {
    if (S_ISDIR(info.st_mode)) return false;
    if (!S_ISREG(info.st_mode)) return OpenInPlace(targetPath.c_str());
    // A file fopen could not open for writing is not replaced either.
    if (faccessat(AT_FDCWD, targetPath.c_str(), W_OK, AT_EACCESS) != 0) return false;
    mode = info.st_mode & 0777; // set-id bits are not carried over to the new file
  }
  if (!CreateTemporary(FolderOf(targetPath), mode)) return false;
  if (exists) fchmod(fd, mode); // best effort: the content matters more than its permissions
  return true;
}

bool OutputFile::OpenInPlace(const char* target) {
  fd = open(target, O_WRONLY | O_TRUNC | O_CLOEXEC);
  return fd >= 0;
}

bool OutputFile::CreateTemporary(const std::string& folder, unsigned int mode) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, "/.tolvarin-%016llx.tmp", RandomBits());
    std::string path = folder + name;
    // O_EXCL: never an existing file, never a link, whoever planted it.
    const int created = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0666);
    if (created >= 0) {
      fd = created;
      temporaryPath = std::move(path);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool OutputFile::Commit() {
  if (fd < 0) return false;
  const bool closed = close(fd) == 0;
  fd = -1;
  if (temporaryPath.empty()) return closed;
  if (!closed || rename(temporaryPath.c_str(), targetPath.c_str()) != 0) {
    Discard();
    return false;
  }
  temporaryPath.clear();
  return true;
}

void OutputFile::Discard() {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
  if (!temporaryPath.empty()) {
    unlink(temporaryPath.c_str());
    temporaryPath.clear();
  }
}

bool OutputFile::Sink(void* context, const char* data, std::size_t size) {
  const int out = static_cast<OutputFile*>(context)->fd;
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
