#include "cli/ScriptInput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/Options.h"

namespace cli {
namespace {

/// The reading position of one Reader: streams over the same descriptor never share one.
struct Cursor {
  int fd;
  off_t offset;
};

ssize_t ReadAt(void* cookie, char* buffer, size_t size) {
  auto* c = static_cast<Cursor*>(cookie);
  for (;;) {
    const ssize_t n = ::pread(c->fd, buffer, size, c->offset);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) c->offset += n;
    return n;
  }
}

int CloseCursor(void* cookie) {
  delete static_cast<Cursor*>(cookie);
  return 0;
}

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

/// Copies everything from `from` into a new memory file; its descriptor, or -1 with errno set.
int CopyIntoMemory(int from) {
  const int memory = ::memfd_create("tolvarin-script", MFD_CLOEXEC);
  if (memory < 0) return -1;
  std::vector<char> buffer(std::size_t{1} << 20);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) return memory;
      const int saved = errno;
      ::close(memory);
      errno = saved;
      return -1;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(memory, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        const int saved = errno;
        ::close(memory);
        errno = saved;
        return -1;
      }
      done += w;
    }
  }
}

} // namespace

base::Result<ScriptInput> ScriptInput::Open(const std::filesystem::path& file) {
  ScriptInput input;
  const bool standard = IsStandardStream(file);
  input.name = standard ? std::string("standard input") : "'" + file.string() + "'";
  input.modulePath = file.string();
  int opened = standard ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (opened < 0) {
    input.problem = std::strerror(errno);
    return input;
  }
  struct stat info{};
  if (::fstat(opened, &info) != 0) {
    input.problem = std::strerror(errno);
    if (!standard) ::close(opened);
    return input;
  }
  if (S_ISDIR(info.st_mode)) {
    input.problem = "it is a folder, not a file";
    if (!standard) ::close(opened);
    return input;
  }
  if (S_ISREG(info.st_mode)) {
    input.fd = standard ? ::fcntl(opened, F_DUPFD_CLOEXEC, 3) : opened;
  } else {
    // Read once: a second reader of a stream would get what the first one left.
    input.fd = CopyIntoMemory(opened);
    const int saved = errno;
    if (!standard) ::close(opened);
    if (input.fd < 0) {
      return base::Error{"cannot keep " + input.name + " in memory to read it: " + std::strerror(saved)};
    }
  }
  if (input.fd < 0) {
    input.problem = std::strerror(errno);
    return input;
  }
  const std::string path = FdPath(input.fd);
  if (::access(path.c_str(), R_OK) == 0) {
    input.modulePath = path;
  } else if (!S_ISREG(info.st_mode)) {
    return base::Error{"cannot hand " + input.name + " to the module: " + path + " is not there (" +
                          std::strerror(errno) + ")"};
  }
  return input;
}

ScriptInput::ScriptInput(ScriptInput&& other) noexcept
    : name(std::move(other.name)), modulePath(std::move(other.modulePath)), problem(std::move(other.problem)),
      fd(other.fd) {
  other.fd = -1;
}

ScriptInput::~ScriptInput() {
  if (fd >= 0) ::close(fd);
}

std::unique_ptr<std::FILE, int (*)(std::FILE*)> ScriptInput::Reader() const {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> none(nullptr, &std::fclose);
  if (fd < 0) return none;
  auto* cursor = new Cursor{fd, 0};
  std::FILE* stream = ::fopencookie(cursor, "r", cookie_io_functions_t{&ReadAt, nullptr, nullptr, &CloseCursor});
  if (stream == nullptr) {
    delete cursor;
    return none;
  }
  return {stream, &std::fclose};
}

} // namespace cli
