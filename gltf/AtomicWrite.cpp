/*
 * Writes the pieces in order to a temporary file beside the target, flushes it to disk, then
 * renames it over the target. Until the rename succeeds an existing target stays as it was, and a
 * failure unlinks the temporary file.
 */
#include "gltf/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace gltf {
namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked, so the loop resumes after those taken.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

Status WriteFileAtomically(const fs::path& out, std::span<const std::span<const std::uint8_t>> pieces) {
  const fs::path dir = out.parent_path().empty() ? fs::path(".") : out.parent_path();
  // Kept in the target's directory because rename cannot cross file systems; mkstemp replaces the
  // X's in place.
  std::string tmp = (dir / ("." + out.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    return Error{"cannot create a file in '" + dir.string() + "': " + std::strerror(errno)};
  }
  auto fail = [&](const std::string& what) {
    // Saved first, since close and unlink may change errno.
    const int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return Error{what + " '" + out.string() + "': " + std::strerror(saved)};
  };
  for (const auto& piece : pieces) {
    if (!WriteAll(fd, piece.data(), piece.size())) return fail("cannot write");
  }
  // mkstemp makes the file private; give it the permissions a new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0) return fail("cannot write");
  // Handled without fail, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    return Error{"cannot write '" + out.string() + "': " + std::strerror(saved)};
  }
  if (::rename(tmp.c_str(), out.c_str()) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    return Error{"cannot write '" + out.string() + "': " + std::strerror(saved)};
  }
  return {};
}

} // namespace gltf
