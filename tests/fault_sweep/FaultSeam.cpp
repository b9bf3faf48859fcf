/*
 * Defines the C library's output calls in the test program itself, so that calls bound dynamically
 * reach these wrappers first. A wrapper finds the next definition with dlsym, asks Picked whether
 * this call is the one to fail, and then reports an error or forwards. Arm chooses folder, fault
 * and call number, and Disarm hands back the trace recorded in between. That state has no lock, so
 * watched calls must come from one thread at a time.
 */
#include "tests/fault_sweep/FaultSeam.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace faultseam {
namespace {

struct State {
  Fault fault = Fault::Fail;
  // Counted from 1. With 0 no call is picked, which gives a run that only records.
  std::size_t nth = 0;
  /// The folder as given and as the kernel names it, each ending in '/'.
  std::string given;
  // Path arguments may match either spelling, but the links under /proc show only this one.
  std::string canonical;
  Trace trace;
};

// Constant-initialised, so that a call made before or after the test's own statics live (the
// sanitizers' start-up, exit handlers) only forwards.
bool armed = false;
// Independent of armed: it stays in force across Arm and Disarm until switched back, and for paths
// outside the folder too.
bool refuseUnnamed = false;
// Set while the seam itself runs: the allocations and look-ups it makes are never counted.
thread_local bool busy = false;

State& Seam() {
  // Never destroyed: output calls can still come after static destruction began.
  static State& state = *new State;
  return state;
}

// RTLD_NEXT searches the objects after this one, so a wrapper does not find itself and recurse.
template <class Function>
Function Next(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "fault seam: no %s after the test program\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

// An empty prefix matches nothing, so no path is watched before the first Arm. The closing slash
// of the prefixes keeps /tmp/ab out when /tmp/a is watched.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// Whatever the descriptor refers to now: the path it was opened by, or its new name after a
// rename, with " (deleted)" after an unlink; all stay inside the folder.
std::string DescriptorPath(int fd) {
  // Room enough: 14 characters of prefix, at most 11 for an int and the terminator make 26.
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  // readlink writes no terminator, so the string is built from the returned length.
  const ssize_t length = readlink(link, target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// True for files below the folder but not for the folder itself, whose link has no closing slash.
// fsync relies on this to tell the two apart.
bool WatchedDescriptor(int fd) { return StartsWith(DescriptorPath(fd), Seam().canonical); }

// A descriptor of the watched folder itself.
bool FolderDescriptor(int fd) {
  const std::string path = DescriptorPath(fd);
  return !path.empty() && path + "/" == Seam().canonical;
}

// A stream with no descriptor gives -1, whose path is empty, so it is not watched.
bool WatchedStream(std::FILE* stream) { return stream != nullptr && WatchedDescriptor(fileno(stream)); }

// Paths as the code passed them; a relative one is taken from the working folder.
bool WatchedPath(const char* path) {
  if (path == nullptr) return false;
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return false;
    full = std::string(cwd) + "/" + full;
  }
  // Compares text only: ".." and symbolic links further down are not resolved.
  return StartsWith(full, Seam().given) || StartsWith(full, Seam().canonical);
}

// Counts the call when the seam is armed and watched() holds; returns the fault when this call is
// the picked one.
template <class Watched>
std::optional<Fault> Picked(Call call, Watched watched) {
  // busy is set before watched() runs, because the look-ups and allocations below could re-enter a
  // wrapper.
  if (!armed || busy) return std::nullopt;
  busy = true;
  std::optional<Fault> picked;
  State& state = Seam();
  // For short and interrupted writes only Write calls are numbered: nth 2 is the second write,
  // even with an fsync between the two.
  const bool counted = state.fault == Fault::Fail || call == Call::Write;
  if (counted && watched()) {
    state.trace.calls.push_back(call);
    // The call is recorded first, so the size is its number from 1 and the index is one less: nth
    // 3 sets faulted to 2. The trace only grows, so at most one call is picked per Arm.
    if (state.trace.calls.size() == state.nth) {
      state.trace.faulted = state.trace.calls.size() - 1;
      picked = state.fault;
    }
  }
  busy = false;
  return picked;
}

// A stream that failed has its error indicator set, as the C library leaves it.
void MarkFailed(std::FILE* stream) {
  // Sets the flag that ferror reads in glibc, so code that checks the stream only at the end still
  // notices.
  stream->_flags |= _IO_ERR_SEEN;
  errno = ENOSPC;
}

// Forwards with the mode when the flags ask for one; refuses unnamed files while told to.
template <class Open>
int OpenThrough(Open next, const char* path, int flags, va_list arguments) {
  // O_TMPFILE includes the O_DIRECTORY bit, so all its bits are compared; a plain test for
  // non-zero would also match the opening of a folder. The mode is read only when the caller must
  // have passed one, as reading an absent argument is undefined.
  const bool needsMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  const mode_t mode = needsMode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
  if (refuseUnnamed && (flags & O_TMPFILE) == O_TMPFILE) {
    // The error a file system without unnamed files gives, so the caller can take its fallback to
    // a named one.
    errno = EOPNOTSUPP;
    return -1;
  }
  return next(path, flags, mode);
}

} // namespace

const char* NameOf(Call call) {
  switch (call) {
  case Call::Write: return "write";
  case Call::StreamWrite: return "stream write";
  case Call::StreamFlush: return "fflush";
  case Call::StreamClose: return "fclose";
  case Call::Close: return "close";
  case Call::Sync: return "fsync";
  case Call::Rename: return "rename";
  case Call::Link: return "linkat";
  case Call::Truncate: return "ftruncate";
  case Call::FolderSync: return "fsync of the folder";
  }
  return "?";
}

// Includes the call that was made to fail, as Picked records it before choosing.
std::size_t Trace::Count(Call call) const {
  std::size_t count = 0;
  for (Call seen : calls) count += seen == call ? 1 : 0;
  return count;
}

// folder comes without a closing slash, as one is added here. armed is set last, so nothing done
// during the set-up is counted.
void Arm(const std::string& folder, Fault fault, std::size_t nth) {
  busy = true;
  State& state = Seam();
  state.fault = fault;
  state.nth = nth;
  state.given = folder + "/";
  char* real = realpath(folder.c_str(), nullptr);
  // realpath gives null for a folder that does not exist; the given spelling then serves for both.
  state.canonical = real != nullptr ? std::string(real) + "/" : state.given;
  std::free(real);
  state.trace = Trace{};
  busy = false;
  armed = true;
}

void RefuseUnnamedFiles(bool refuse) { refuseUnnamed = refuse; }

// Counting stops before the trace is moved out. The trace is then reset, because a moved-from one
// has no specified content.
Trace Disarm() {
  armed = false;
  busy = true;
  Trace seen = std::move(Seam().trace);
  Seam().trace = Trace{};
  busy = false;
  return seen;
}

} // namespace faultseam

using faultseam::Call;
using faultseam::Fault;
using faultseam::Picked;

extern "C" {

// Fail and InterruptedWrite write nothing. A short write really writes the first half and returns
// the true count.
ssize_t write(int fd, const void* data, size_t size) {
  static const auto next = faultseam::Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (const auto fault = Picked(Call::Write, [&] { return faultseam::WatchedDescriptor(fd); })) {
    switch (*fault) {
    case Fault::Fail: errno = ENOSPC; return -1;
    case Fault::InterruptedWrite: errno = EINTR; return -1;
    // 9 bytes become 4. A single byte stays whole, since half of it would be a write of 0 bytes,
    // which is no progress.
    case Fault::ShortWrite: size = size > 1 ? size / 2 : size; break;
    }
  }
  return next(fd, data, size);
}

// The choice comes before the real close, while the descriptor still has a path to look up. The
// descriptor is closed even when failure is reported, as Linux does, so nothing leaks and the
// caller must not close it again.
int close(int fd) {
  static const auto next = faultseam::Next<int (*)(int)>("close");
  const bool fail = Picked(Call::Close, [&] { return faultseam::WatchedDescriptor(fd); }).has_value();
  const int result = next(fd);
  if (!fail) return result;
  errno = ENOSPC;
  return -1;
}

int fsync(int fd) {
  static const auto next = faultseam::Next<int (*)(int)>("fsync");
  // A path is either below the folder or the folder itself, so one fsync is recorded at most once.
  if (Picked(Call::Sync, [&] { return faultseam::WatchedDescriptor(fd); }) ||
      Picked(Call::FolderSync, [&] { return faultseam::FolderDescriptor(fd); })) {
    errno = ENOSPC;
    return -1;
  }
  return next(fd);
}

int ftruncate(int fd, off_t length) noexcept {
  static const auto next = faultseam::Next<int (*)(int, off_t)>("ftruncate");
  if (Picked(Call::Truncate, [&] { return faultseam::WatchedDescriptor(fd); })) {
    errno = ENOSPC;
    return -1;
  }
  return next(fd, length);
}

// Only the new name decides: the source of an unnamed file can be a link under /proc, outside the
// folder.
int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
  static const auto next = faultseam::Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  if (Picked(Call::Link, [&] { return faultseam::WatchedPath(to); })) {
    errno = ENOSPC;
    return -1;
  }
  return next(fromFolder, from, toFolder, to, flags);
}

// Opening is not counted and not failed by Arm; only RefuseUnnamedFiles affects it. Code built for
// 64-bit file offsets can call open64 instead, hence the twin below.
int open(const char* path, int flags, ...) {
  static const auto next = faultseam::Next<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const int result = faultseam::OpenThrough(next, path, flags, arguments);
  va_end(arguments);
  return result;
}

int open64(const char* path, int flags, ...) {
  static const auto next = faultseam::Next<int (*)(const char*, int, ...)>("open64");
  va_list arguments;
  va_start(arguments, flags);
  const int result = faultseam::OpenThrough(next, path, flags, arguments);
  va_end(arguments);
  return result;
}

// Either end in the folder is enough. A picked call leaves both names as they were.
int rename(const char* from, const char* to) noexcept {
  static const auto next = faultseam::Next<int (*)(const char*, const char*)>("rename");
  if (Picked(Call::Rename, [&] { return faultseam::WatchedPath(from) || faultseam::WatchedPath(to); })) {
    errno = ENOSPC;
    return -1;
  }
  return next(from, to);
}

// The picked call puts nothing in the buffer and reports 0 items, so the whole block is lost.
size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  static const auto next = faultseam::Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
  if (Picked(Call::StreamWrite, [&] { return faultseam::WatchedStream(stream); })) {
    faultseam::MarkFailed(stream);
    return 0;
  }
  return next(data, size, count, stream);
}

int fputs(const char* text, FILE* stream) {
  static const auto next = faultseam::Next<int (*)(const char*, FILE*)>("fputs");
  if (Picked(Call::StreamWrite, [&] { return faultseam::WatchedStream(stream); })) {
    faultseam::MarkFailed(stream);
    return EOF;
  }
  return next(text, stream);
}

int fputc(int c, FILE* stream) {
  static const auto next = faultseam::Next<int (*)(int, FILE*)>("fputc");
  if (Picked(Call::StreamWrite, [&] { return faultseam::WatchedStream(stream); })) {
    faultseam::MarkFailed(stream);
    return EOF;
  }
  return next(c, stream);
}

int vfprintf(FILE* stream, const char* format, va_list arguments) {
  static const auto next = faultseam::Next<int (*)(FILE*, const char*, va_list)>("vfprintf");
  if (Picked(Call::StreamWrite, [&] { return faultseam::WatchedStream(stream); })) {
    faultseam::MarkFailed(stream);
    return -1;
  }
  return next(stream, format, arguments);
}

// Goes through the vfprintf above, which does the counting, so one fprintf is one stream write.
int fprintf(FILE* stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = vfprintf(stream, format, arguments);
  va_end(arguments);
  return result;
}

// A null stream, which flushes all of them, is forwarded uncounted. After a picked flush the data
// is still in the buffer, and a later fclose can write it out.
int fflush(FILE* stream) {
  static const auto next = faultseam::Next<int (*)(FILE*)>("fflush");
  if (Picked(Call::StreamFlush, [&] { return faultseam::WatchedStream(stream); })) {
    faultseam::MarkFailed(stream);
    return EOF;
  }
  return next(stream);
}

// The stream is looked up while it still exists, then really closed whatever is reported.
// MarkFailed cannot be used here, since the stream is gone by then; errno and EOF carry the
// failure.
int fclose(FILE* stream) {
  static const auto next = faultseam::Next<int (*)(FILE*)>("fclose");
  const bool fail = Picked(Call::StreamClose, [&] { return faultseam::WatchedStream(stream); }).has_value();
  const int result = next(stream);
  if (!fail) return result;
  errno = ENOSPC;
  return EOF;
}

} // extern "C"
