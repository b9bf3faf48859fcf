#include "runtime/util/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace runtime {
namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

Status WriteFileAtomically(const fs::path& requested, std::span<const std::span<const std::uint8_t>> pieces) {
  // A link is written through, as an editor saving the file would: the file it names is replaced
  // and the link stays. A file being replaced keeps its permissions.
  fs::path out = requested;
  std::error_code ec;
  if (fs::is_symlink(requested, ec)) {
    const fs::path target = fs::canonical(requested, ec);
    if (!ec) out = target;
  }
  struct stat previous {};
  const bool replacing = ::stat(out.c_str(), &previous) == 0 && S_ISREG(previous.st_mode);
  const fs::path dir = out.parent_path().empty() ? fs::path(".") : out.parent_path();
  std::string tmp = (dir / ("." + out.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    return Error{"cannot create a file in '" + dir.string() + "': " + std::strerror(errno)};
  }
  auto fail = [&](const std::string& what) {
    const int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return Error{what + " '" + requested.string() + "': " + std::strerror(saved)};
  };
  for (const auto& piece : pieces) {
    if (!WriteAll(fd, piece.data(), piece.size())) return fail("cannot write");
  }
  // mkstemp makes the file private; give it the old file's permissions, or those a new file would get.
  mode_t mode = previous.st_mode & 07777;
  if (!replacing) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return fail("cannot write");
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    return Error{"cannot write '" + requested.string() + "': " + std::strerror(saved)};
  }
  if (::rename(tmp.c_str(), out.c_str()) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    return Error{"cannot write '" + requested.string() + "': " + std::strerror(saved)};
  }
  return {};
}

} // namespace runtime
