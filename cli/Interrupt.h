#pragma once
// Ctrl-C and SIGTERM: the tool ends with status 128 + the signal (130, 143), after removing the
// files of its own that are in the making. Temporary files of the scene writers and of the module
// are theirs to remove; the handlers installed here run after any that were installed before
// (which they call), and end the process themselves when those return.
#include <string>

namespace cli {

/// Installs the handlers for SIGINT and SIGTERM, and ignores SIGPIPE so that a closed standard
/// output is a failed write the tool reports (see EndOnClosedOutput), and SIGXFSZ so that a write
/// past the file-size limit is one too (EFBIG).
void HandleInterrupts();

/// A path removed (file, or empty folder) if the process is interrupted while the guard lives. A
/// handful at a time; a path that does not fit (more than 4095 bytes) is not guarded.
class InterruptCleanup {
public:
  explicit InterruptCleanup(const std::string& path);
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

private:
  int slot = -1;
};

/// Ends the process as a program killed by SIGPIPE would (status 141), quietly, once the reader of
/// standard output has gone: `tolvarin export scene.glb - | head` is not an error. Removes the
/// guarded paths first.
[[noreturn]] void EndOnClosedOutput();

} // namespace cli
