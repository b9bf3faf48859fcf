#pragma once
// Temporary files that SIGINT and SIGTERM remove before the process ends. The registry is a fixed
// table written with atomics only, so that the handler may read it (async-signal-safe); files are
// registered while they exist under a temporary name and unregistered once renamed or removed.
// Child processes that must not outlive the tool (a reader of untrusted files) are registered the
// same way and killed by the handlers.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string_view>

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

/// A file's pages mapped into memory, from construction until destruction (before the unmap):
/// a touch of them that the kernel cannot serve (the file was shortened since it was mapped, or
/// reading a page failed) raises SIGBUS, and the handler that the first registration installs
/// prints "PROGRAM: NAME: " and the reason to standard error, kills the registered children,
/// removes the registered temporaries and ends the process with status 1, instead of a crash. A
/// SIGBUS at any other address keeps its default action. At most kMappingSlots at once; a further
/// mapping, or a name of PATH_MAX bytes or more, is not registered (it would crash as before).
class RegisteredMapping {
public:
  static constexpr int kMappingSlots = 8;

  RegisteredMapping(const void* begin, std::size_t size, std::string_view name);
  ~RegisteredMapping();
  RegisteredMapping(const RegisteredMapping&) = delete;
  RegisteredMapping& operator=(const RegisteredMapping&) = delete;

  bool Registered() const { return slot >= 0; }

private:
  int slot = -1;
};

} // namespace base
