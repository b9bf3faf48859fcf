#pragma once
// The export's output file, replaced the way a careful editor replaces a file.
//
// Replacing by rename: the script is written to a new file in the target's folder, synced, and
// renamed over the target only once it is complete, so that a failed export leaves the old file
// as it was. Used for a new name, and for a regular file that a rename replaces with nothing lost:
// one link, owned by this user, no set-id bits, no extended attributes (ACLs) but the security
// label, a group the new file can be given, a folder this user may create files in.
//
// Writing in place: any other regular file (hard links, another owner, an ACL, a folder that may
// not be written) keeps its inode, and with it its links, owner, attributes and mode; its content
// is replaced as fopen("wb") would replace it, but only once the whole script is ready in a
// staging file, so that only a failure of that last copy (a full disk) can cut it short. A file
// whose copy failed is left empty, never holding part of a script; one whose export failed
// before the copy keeps its old content. Where no staging file can be made at all the script is
// written straight into the truncated file.
//
// Special files (devices such as /dev/null, pipes, and links to them) are written in place as the
// script is made, and never renamed over, removed or emptied.
//
// Temporary files carry no name while they are written where the file system allows (Linux
// O_TMPFILE), so a process killed during an export leaves nothing behind. What a kill can still
// leave: the short-lived name an unnamed file gets just before it is renamed over an old target
// (a new target gets its own name in one step); a staging file made where unnamed files are
// refused, between its creation and its removal a moment later; and, on such a file system, the
// named temporary file of a replacement for the whole export, which only the host's signal
// handling could remove.
#include <sys/stat.h>

#include <cstddef>
#include <string>

class OutputFile {
public:
  OutputFile() = default;
  /// Discards whatever was not committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Prepares writing to target. False when the target is a folder, exists but may not be written,
  /// or neither a new file beside it nor the file itself can be opened.
  bool Open(const char* target);
  /// Puts the script written so far at the target. False when that fails; what is left is then as
  /// the file comment says.
  bool Commit();
  /// Abandons the script: temporary files go, an old file replaced by rename stays as it was, a
  /// file written in place keeps its old content unless the copy into it had begun (then it is
  /// left empty).
  void Discard();

  /// A ScriptWriter sink: writes every byte to the OutputFile passed as context.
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

  bool OpenReplacing(const struct stat* existing);
  bool OpenInPlace();
  bool OpenStream();
  bool CreateBeside(unsigned int mode);
  bool CommitReplacing();
  bool CommitInPlace();
  bool CopyInto(int from);
  void EmptyTarget();
  void SyncFolder() const;
  void Reset();

  Way way = Way::None;
  int fd = -1;
  /// The target, open for writing, while writing in place.
  int targetFd = -1;
  /// fd is an unnamed file (O_TMPFILE) that nothing links to yet.
  bool unnamed = false;
  /// Whether the target existed when the export began.
  bool targetExisted = false;
  /// A name that Discard removes: a named temporary file, or a new target linked in by a Commit
  /// that then failed.
  std::string doomedPath;
  /// A regular file written in place whose old content is gone (truncated).
  bool targetTouched = false;
  std::string targetPath;
  std::string folder;
};
