#pragma once
// Writing a file so that it is either whole or as it was: a new file beside the target, synced and
// renamed over it, wherever a rename keeps what the target was; everything else is written in
// place once the content is complete.
#include <cstdint>
#include <filesystem>
#include <span>

#include "base/Result.h"

namespace base {

/// How the new file of a replace is made.
enum class NewFile {
  /// Unnamed (O_TMPFILE) where the file system has such files, else named.
  UnnamedWherePossible,
  /// Named: the path a file system without unnamed files takes, for its tests.
  Named,
};

/// Writes the pieces, in order, as the new content of out.
///
/// A new file, or a regular file with one link, owned by the user, without set-id bits or an
/// access control list, in a folder the user may write, is replaced: the content goes to an
/// unnamed file in out's folder (a named one, ".tolvarin-XXXXXX.tmp", where the file system has no
/// unnamed files), which is synced, linked and renamed over out; the folder is synced after. On
/// any failure out is left as it was and no temporary file stays; SIGINT and SIGTERM remove a
/// named temporary file too (RemoveTemporariesOnSignals). A replaced file keeps its permissions
/// and group. A symbolic link is written through: the file it names is replaced and the link stays.
///
/// Anything else is written in place, as `fopen(out, "wb")` would, after the content is complete:
/// a character device, a FIFO, a link to one of them, a dangling link (its target is created), a
/// file with several links or of another owner, or one that is this process's standard output or
/// error (written through that descriptor, so that `-o /dev/stdout > file` and pipes work). Only a
/// failing device (a full disk) can then cut it short, and the error says so. Regular files
/// written in place are synced too.
Status WriteFileAtomically(const std::filesystem::path& out, std::span<const std::span<const std::uint8_t>> pieces,
                           NewFile newFile = NewFile::UnnamedWherePossible);

} // namespace base
