/*
 * Turns a FileReplacement's open, fill, commit sequence into one Status, with the span overload
 * passing a fill that writes its pieces in order.
 */
#include "base/AtomicWrite.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace base {

Status WriteFileAtomically(const std::filesystem::path& out, std::span<const std::span<const std::uint8_t>> pieces,
                           NewFile newFile) {
  return WriteFileAtomically(out, [&](FileReplacement& file) {
    for (const auto& piece : pieces) {
      if (!file.Write(piece.data(), piece.size())) return false;
    }
    return true;
  }, newFile);
}

Status WriteFileAtomically(const std::filesystem::path& out, const std::function<bool(FileReplacement& file)>& fill,
                           NewFile newFile) {
  FileReplacement file;
  const bool written = file.Open(out.c_str(), newFile, SignalCleanup::RegisterTemporaries) && fill(file);
  if (written && file.Commit()) return {};
  const int why = file.Error();
  const bool leftEmpty = file.LeftEmpty();
  // Matters when fill returned false; a failed Open or Commit has already discarded.
  file.Discard();
  struct stat info {};
  // Open also gives EISDIR for a missing path that ends in a slash, such as "new/", so stat
  // confirms a folder before the message says so.
  const bool folder = why == EISDIR && ::stat(out.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return Error{"cannot write '" + out.string() + "': " + (folder ? "it is a folder" : std::strerror(why)) +
               (leftEmpty ? " (the file was written in place and is left empty)" : "")};
}

} // namespace base
