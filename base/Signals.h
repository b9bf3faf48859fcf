#pragma once
// Temporary files that SIGINT and SIGTERM remove before the process ends. The registry is a fixed
// table written with atomics only, so that the handler may read it (async-signal-safe); files are
// registered while they exist under a temporary name and unregistered once renamed or removed.
// Child processes that must not outlive the tool (a reader of untrusted files) are registered the
// same way and killed by the handlers.
#include <sys/types.h>

#include <filesystem>

namespace base {

/// Installs handlers for SIGINT and SIGTERM that kill every registered child (SIGKILL), remove
/// every registered temporary file and then
/// end the process with status 128 + the signal's number (130, 143), through _exit: no destructor
/// or atexit function runs. A signal the process ignores when this is called (nohup, a background
/// job of a shell without job control) stays ignored. Call once, early in main; calling it again
/// changes nothing.
void RemoveTemporariesOnSignals();

/// A temporary file's registration: from construction, which should follow the file's creation
/// as closely as it can, until destruction or Release, which should follow its rename or removal.
/// Between them the handlers of RemoveTemporariesOnSignals remove the file. At most
/// kTemporarySlots files are registered at once; a further one (or a path of PATH_MAX bytes or
/// more) is not registered and would be left behind by a signal.
class RegisteredTemporary {
public:
  static constexpr int kTemporarySlots = 16;

  explicit RegisteredTemporary(const std::filesystem::path& file);
  ~RegisteredTemporary() { Release(); }
  RegisteredTemporary(const RegisteredTemporary&) = delete;
  RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;

  /// Whether a slot was free for the file.
  bool Registered() const { return slot >= 0; }
  /// Unregisters the file (it was renamed or removed); later calls do nothing.
  void Release();

private:
  int slot = -1;
};

/// A child process's registration, from construction until destruction (once it is reaped):
/// between them the handlers of RemoveTemporariesOnSignals kill it. At most kChildSlots at once; a
/// further one is not registered (the child's own parent-death signal is the backstop).
class RegisteredChild {
public:
  static constexpr int kChildSlots = 8;

  explicit RegisteredChild(pid_t child);
  ~RegisteredChild();
  RegisteredChild(const RegisteredChild&) = delete;
  RegisteredChild& operator=(const RegisteredChild&) = delete;

private:
  int slot = -1;
};

} // namespace base
