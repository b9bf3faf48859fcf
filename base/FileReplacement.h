#pragma once
// The one way a file this system writes replaces what is at its path, the way a careful editor
// replaces a file; the module's export and the host's saves both write through it.
//
// Replacing by rename: the content is written to a new file in the target's folder, synced, and
// renamed over the target only once it is complete, so that a failed write leaves the old file as
// it was. Used for a new name, for a dangling symbolic link (the link is replaced by the file; the
// place it names is not created), and for a regular file that a rename replaces with nothing
// lost: one link, owned by this user, no set-id bits, no extended attributes but the security
// label (which a new file in the folder gets by itself), a group the new file can be given, a
// folder this user may create files in. The new file takes the old one's permissions and group.
//
// Writing in place: any other regular file (hard links, another owner, an ACL or any other
// attribute, a folder that may not be written, a mount point) keeps its inode, and with it its
// links, owner, attributes and mode; its content is replaced as fopen("wb") would replace it, but
// only once the whole content is ready in a staging file, so that only a failure of that last copy
// (a full disk) can cut it short. A file whose copy failed is left empty, never holding part of
// the content; one whose write failed before the copy keeps its old content. Where no staging file
// can be made at all the content is written straight into the truncated file. A regular file that
// may not be written is refused, as fopen would refuse it.
//
// Special files (devices such as /dev/null, pipes, and links to them) are written in place as the
// content is made, and never renamed over, removed or emptied. A target that is this process's
// standard output or error is written through that descriptor, at its offset (so that
// `-o /dev/stdout > file` fills the file the shell opened, and pipes work).
//
// Temporary files carry no name while they are written where the file system allows (Linux
// O_TMPFILE), so a process killed meanwhile leaves nothing behind. A named temporary file exists
// only for the short-lived name an unnamed file gets just before it is renamed over an old target,
// for a staging file between its creation and its removal a moment later, and, where the file
// system keeps no unnamed files, for the whole write. Those names are removed on every error path
// and, when the caller asks (RegisterTemporaries), by the handlers of RemoveTemporariesOnSignals.
// Not thread-safe: one writer per object.
#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

#include "base/Signals.h"

namespace base {

/// How the new file of a replace is made.
enum class NewFile {
  /// Unnamed (O_TMPFILE) where the file system has such files, else named.
  UnnamedWherePossible,
  /// Named: the path a file system without unnamed files takes, for its tests.
  Named,
};

/// Whether named temporary files are registered for removal by the signal handlers of
/// RemoveTemporariesOnSignals. Only the code linked with the process's handlers (the host) may
/// ask: the module's copy of the table is one that no handler reads.
enum class SignalCleanup { None, RegisterTemporaries };

class FileReplacement {
public:
  FileReplacement() = default;
  /// Discards whatever was not committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  /// Prepares writing to target. False when the target is a folder (Error() is then EISDIR),
  /// exists but may not be written, or neither a new file beside it nor the file itself can be
  /// opened.
  bool Open(const char* target, NewFile newFile = NewFile::UnnamedWherePossible,
            SignalCleanup cleanup = SignalCleanup::None);
  /// Appends bytes to the content. False when the write fails (Error() says why); the caller
  /// then discards.
  bool Write(const void* data, std::size_t size);
  /// Puts the content written so far at the target. False when that fails; what is left is then
  /// as the file comment says.
  bool Commit();
  /// Abandons the content: temporary files go, an old file replaced by rename stays as it was, a
  /// file written in place keeps its old content unless the copy into it had begun (then it is
  /// left empty).
  void Discard();

  /// The errno of the last failed Open, Write or Commit.
  int Error() const { return error; }
  /// Whether the last failed Commit left the target written in place and emptied.
  bool LeftEmpty() const { return leftEmpty; }

  /// A ScriptWriter sink: writes every byte to the FileReplacement passed as context.
  static bool Sink(void* context, const char* data, std::size_t size);

private:
  enum class Way {
    None,
    /// fd is a new file in the target's folder, renamed (or linked) over the target by Commit.
    Replace,
    /// fd is a staging file, copied into targetFd by Commit.
    InPlace,
    /// fd is the target itself.
    Stream,
  };

  bool OpenTarget(const char* target);
  bool OpenReplacing(const struct stat* existing);
  bool OpenInPlace();
  bool OpenStream();
  bool CreateBeside(unsigned int mode);
  int CreateNamed(const std::string& place, unsigned int mode, std::string& path);
  bool LinkUnnamedAsTemporary();
  bool CommitReplacing();
  bool CommitInPlace();
  bool CopyInto(int from);
  void EmptyTarget();
  void SyncFolder() const;
  void ForgetDoomed();
  void Reset();

  Way way = Way::None;
  int fd = -1;
  /// The target, open for writing, while writing in place.
  int targetFd = -1;
  /// fd is this process's standard output or error: written, never closed.
  bool borrowed = false;
  /// fd is an unnamed file (O_TMPFILE) that nothing links to yet.
  bool unnamed = false;
  bool namedOnly = false;
  bool registerTemporaries = false;
  /// Whether the target existed when the write began.
  bool targetExisted = false;
  /// A name that Discard removes: a named temporary file, or a new target linked in by a Commit
  /// that then failed.
  std::string doomedPath;
  std::optional<RegisteredTemporary> doomedRegistration;
  /// A regular file written in place whose old content is gone (truncated).
  bool targetTouched = false;
  std::string targetPath;
  std::string folder;
  int error = 0;
  bool leftEmpty = false;
};

} // namespace base
