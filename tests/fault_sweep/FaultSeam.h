#pragma once
// A test-only stand-in for the C library's output calls. The test program defines write, close,
// fsync, rename, linkat, ftruncate, open and the stdio output calls itself and exports them, so
// that its own code, the static libraries linked into it and the module it loads all reach these
// definitions first; each forwards to the next definition (the C library's, or a sanitizer's
// interceptor) unless the seam is armed and the call is the one picked to go wrong.
//
// Only calls on files inside the watched folder are counted (and the sync of the folder itself),
// so the test framework's own output and files read from elsewhere never shift the count.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace faultseam {

/// The calls the seam counts, by the C function the code called.
enum class Call { Write, StreamWrite, StreamFlush, StreamClose, Close, Sync, Rename, Link, Truncate, FolderSync };

const char* NameOf(Call call);

/// What happens to the picked call.
enum class Fault {
  /// The call fails with ENOSPC ("No space left on device"). A failing close still releases
  /// its descriptor, as close(2) does on Linux.
  Fail,
  /// A write(2) takes only half of its bytes (at least one); other calls are not counted.
  ShortWrite,
  /// A write(2) is interrupted before it takes any byte (EINTR); other calls are not counted.
  InterruptedWrite,
};

/// What the seam saw between Arm and Disarm.
struct Trace {
  /// Every counted call, in order.
  std::vector<Call> calls;
  /// The index in calls of the one that got the fault; unset when the run had fewer calls.
  std::optional<std::size_t> faulted;

  std::size_t Count(Call call) const;
};

/// Starts counting calls on files in folder (an absolute path); the nth counted call, from 1,
/// gets the fault. nth 0 only counts.
void Arm(const std::string& folder, Fault fault, std::size_t nth);
/// Stops counting and returns what was seen since Arm.
Trace Disarm();

/// While set, opening an unnamed file (O_TMPFILE) fails with EOPNOTSUPP, as on a file system that
/// keeps no such files; armed or not.
void RefuseUnnamedFiles(bool refuse);

/// Disarms on the way out of a scope, so that a failed assertion cannot leave the seam armed.
class ArmedScope {
public:
  ArmedScope(const std::string& folder, Fault fault, std::size_t nth) { Arm(folder, fault, nth); }
  ~ArmedScope() {
    if (!done) Disarm();
  }
  ArmedScope(const ArmedScope&) = delete;
  ArmedScope& operator=(const ArmedScope&) = delete;
  Trace Finish() {
    done = true;
    return Disarm();
  }

private:
  bool done = false;
};

} // namespace faultseam
