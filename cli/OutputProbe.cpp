/*
 * Both functions run a list of checks, and the first one that finds a cause returns its message.
 * The last message in each is therefore for what the checks could not explain. They see the system
 * as it is when asked, which may differ from the moment of the failure.
 */
#include "cli/OutputProbe.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cli {
namespace fs = std::filesystem;

namespace {

// A bare name such as 'out.svg' has an empty parent path, which stat and statvfs would refuse, so
// '.' takes its place.
fs::path FolderOf(const fs::path& target) { return target.parent_path().empty() ? fs::path(".") : target.parent_path(); }

} // namespace

std::string WhyNotCreated(const fs::path& target) {
  const std::string name = "'" + target.string() + "'";
  struct stat info{};
  // A target that exists and is writable gives no answer here and goes on to the folder checks.
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return "cannot write " + name + ": it is a folder";
    if (::access(target.c_str(), W_OK) != 0) return "cannot write " + name + ": " + std::strerror(errno);
  }
  const fs::path folder = FolderOf(target);
  const std::string folderName = "'" + folder.string() + "'";
  if (::stat(folder.c_str(), &info) != 0) {
    return "cannot create " + name + ": the folder " + folderName + " does not exist (" + std::strerror(errno) + ")";
  }
  if (!S_ISDIR(info.st_mode)) return "cannot create " + name + ": " + folderName + " is not a folder";
  // What the system says to a new file there, asked with one that is removed at once.
  std::string probe = (folder / ".tolvarin-probe-XXXXXX").string();
  // mkstemp fills in the X's in place, so the unlink below removes the very name it made.
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return "cannot create " + name + ": the folder " + folderName + " refuses new files (" + std::strerror(errno) + ")";
  ::close(fd);
  ::unlink(probe.c_str());
  return "cannot create " + name + " (the system refused it; the folder itself takes new files)";
}

std::string WhyNotWritten(const fs::path& target) {
  const std::string name = "'" + target.string() + "'";
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    return "cannot write " + name + ": files may hold at most " + std::to_string(limit.rlim_cur) +
           " bytes here (the file size limit, ulimit -f)";
  }
  struct statvfs disk{};
  // f_bavail counts the blocks ordinary users may take, so space reserved for root does not count
  // as free.
  if (::statvfs(FolderOf(target).c_str(), &disk) == 0 && disk.f_bavail == 0) {
    return "cannot write " + name + ": the disk that holds it is full";
  }
  return "cannot write " + name + ": the system refused a write (free space, quota or the device may be the cause)";
}

} // namespace cli
