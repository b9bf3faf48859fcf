#include "cli/ScriptInput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Time.h"
#include "cli/Options.h"
#include "formats/Source.h"
#include "script/ScriptFormat.h"
#include "script/ScriptReader.h"

namespace cli {
namespace {

/// A stream's header is looked for in its first bytes only: a device of zeros never has one.
constexpr std::uint64_t kHeaderSearchBytes = std::uint64_t{64} << 10;

/// The reading position of one Reader: streams over the same descriptor never share one.
struct Cursor {
  int fd;
  off_t offset;
};

// pread leaves the descriptor's own offset alone, so only this Cursor moves. A result of 0 or -1
// goes back to stdio unchanged, as end of file or error.
ssize_t ReadAt(void* cookie, char* buffer, size_t size) {
  auto* c = static_cast<Cursor*>(cookie);
  for (;;) {
    const ssize_t n = ::pread(c->fd, buffer, size, c->offset);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) c->offset += n;
    return n;
  }
}

// Runs on fclose and frees only the Cursor: the descriptor still belongs to the ScriptInput.
int CloseCursor(void* cookie) {
  delete static_cast<Cursor*>(cookie);
  return 0;
}

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

/// A stream read once and copied, as it is read, into a memory file: first the bytes read already
/// (copied before), then the stream. Reads fail (EFBIG) once more than `most` bytes have come.
struct Tee {
  int from;
  int memory;
  std::vector<char> start;
  std::size_t startRead = 0;
  std::uint64_t copied = 0;
  std::uint64_t most = 0;
  bool overLimit = false;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t w = ::write(fd, data, size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    size -= static_cast<std::size_t>(w);
  }
  return true;
}

ssize_t ReadAndCopy(void* cookie, char* buffer, size_t size) {
  auto* tee = static_cast<Tee*>(cookie);
  if (tee->startRead < tee->start.size()) {
    const std::size_t n = std::min(size, tee->start.size() - tee->startRead);
    std::memcpy(buffer, tee->start.data() + tee->startRead, n);
    tee->startRead += n;
    return static_cast<ssize_t>(n);
  }
  if (tee->copied >= tee->most) {
    tee->overLimit = true;
    errno = EFBIG;
    return -1;
  }
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, tee->most - tee->copied));
  for (;;) {
    const ssize_t n = ::read(tee->from, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      if (!WriteAll(tee->memory, buffer, static_cast<std::size_t>(n))) return -1;
      tee->copied += static_cast<std::uint64_t>(n);
    }
    return n;
  }
}

/// What the first line of a stream's first bytes that the import reads (not a comment, nor
/// shorter than 3 bytes) is.
enum class FirstLine { NotYet, Header, Other };

FirstLine FirstLineOf(std::vector<char>& bytes, bool ended) {
  if (bytes.empty()) return ended ? FirstLine::Other : FirstLine::NotYet;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(::fmemopen(bytes.data(), bytes.size(), "rb"), &std::fclose);
  if (!in) return FirstLine::NotYet;
  ScriptReader reader(in.get());
  if (reader.ReadLine() == 0) return ended ? FirstLine::Other : FirstLine::NotYet;
  // A piece that reaches the end of what has come may go on.
  const long used = std::ftell(in.get());
  const bool whole = ended || std::strchr(lineBuffer, '\n') != nullptr ||
                     std::strlen(lineBuffer) >= kScriptHeaderLength || used < static_cast<long>(bytes.size());
  if (!whole) return FirstLine::NotYet;
  return std::strncmp(lineBuffer, kScriptHeaderText, kScriptHeaderLength) == 0 ? FirstLine::Header : FirstLine::Other;
}

/// Copies the stream `from` into a new memory file, reading it as the import does and no further
/// than a script can go: its header within kHeaderSearchBytes, at most maxDataLines data lines,
/// at most kScriptLineSize bytes a data line (and half the machine's memory), since what is
/// copied is shared memory that no address-space limit bounds. A first line that is not the
/// header ends the copy there: the module and the tool's scan then say what is wrong from the
/// bytes copied. The memory file's descriptor, or an Error naming the stream and the bound.
base::Result<int> CopyScript(int from, const std::string& name, long long maxDataLines, const std::string& rateText) {
  const int memory = ::memfd_create("tolvarin-script", MFD_CLOEXEC);
  if (memory < 0) return base::Error{"cannot keep " + name + " in memory to read it: " + std::strerror(errno)};
  auto fail = [memory](std::string why) {
    ::close(memory);
    return base::Error{std::move(why)};
  };
  Tee tee{from, memory, {}, 0, 0, 0, false};
  std::vector<char>& start = tee.start;
  FirstLine first = FirstLine::NotYet;
  bool ended = false;
  while (first == FirstLine::NotYet) {
    if (start.size() >= kHeaderSearchBytes) {
      return fail(name + " holds no line but comments and lines shorter than 3 characters in its first " +
                  std::to_string(kHeaderSearchBytes / 1024) + " KiB; a script begins with the header '" +
                  kScriptHeaderText + "'");
    }
    char chunk[4096];
    const ssize_t n = ::read(from, chunk, std::min<std::size_t>(sizeof chunk, kHeaderSearchBytes - start.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot read " + name + ": " + std::strerror(errno));
    if (!WriteAll(memory, chunk, static_cast<std::size_t>(n))) {
      return fail("cannot keep " + name + " in memory to read it: " + std::strerror(errno));
    }
    start.insert(start.end(), chunk, chunk + n);
    ended = n == 0;
    first = FirstLineOf(start, ended);
  }
  if (first == FirstLine::Other || ended) return memory;
  tee.copied = start.size();
  const std::uint64_t byLines = static_cast<std::uint64_t>(maxDataLines + 1) * kScriptLineSize;
  tee.most = std::min(byLines, formats::HalfOfMemory());
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(
      ::fopencookie(&tee, "r", cookie_io_functions_t{&ReadAndCopy, nullptr, nullptr, nullptr}), &std::fclose);
  if (!in) return fail("cannot read " + name + ": " + std::strerror(errno));
  ScriptReader reader(in.get());
  (void)reader.ReadLine();  // the header
  long long dataLines = 0;
  while (reader.ReadLine() != 0) {
    if (++dataLines > maxDataLines) {
      return fail(name + " goes on past " + std::to_string(maxDataLines) + " data lines, the most a script holds at " +
                  rateText + " fps (the host's 32-bit time ends at frame " + std::to_string(maxDataLines - 1) +
                  "); a higher --fps holds more, or save it to a file and split it");
    }
  }
  if (tee.overLimit) {
    return fail(name + " goes on past " + std::to_string(tee.most >> 20) + " MiB, more than a script of " +
                std::to_string(maxDataLines) + " data lines (the most at " + rateText + " fps) can be" +
                (tee.most < byLines ? " on this machine (half its memory)" : "") + "; save it to a file and split it");
  }
  if (std::ferror(in.get())) return fail("cannot read " + name + ": " + std::strerror(errno));
  return memory;
}

} // namespace

base::Result<ScriptInput> ScriptInput::Open(const std::filesystem::path& file, const scene::FrameRate& rate) {
  ScriptInput input;
  const bool standard = IsStandardStream(file);
  input.name = standard ? std::string("standard input") : "'" + file.string() + "'";
  input.modulePath = file.string();
  int opened = standard ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (opened < 0) {
    input.problem = std::strerror(errno);
    return input;
  }
  struct stat info{};
  if (::fstat(opened, &info) != 0) {
    input.problem = std::strerror(errno);
    if (!standard) ::close(opened);
    return input;
  }
  if (S_ISDIR(info.st_mode)) {
    input.problem = "it is a folder, not a file";
    if (!standard) ::close(opened);
    return input;
  }
  if (S_ISREG(info.st_mode)) {
    input.fd = standard ? ::fcntl(opened, F_DUPFD_CLOEXEC, 3) : opened;
  } else {
    // Read once: a second reader of a stream would get what the first one left.
    const long long maxDataLines = base::LastFrameInTicks(rate.TicksPerFrame()) + 1;
    auto copy = CopyScript(opened, input.name, maxDataLines, rate.Text());
    if (!standard) ::close(opened);
    if (!copy) return copy.error();
    input.fd = *copy;
  }
  if (input.fd < 0) {
    input.problem = std::strerror(errno);
    return input;
  }
  const std::string path = FdPath(input.fd);
  if (::access(path.c_str(), R_OK) == 0) {
    input.modulePath = path;
  } else if (!S_ISREG(info.st_mode)) {
    return base::Error{"cannot hand " + input.name + " to the module: " + path + " is not there (" +
                          std::strerror(errno) + ")"};
  }
  return input;
}

ScriptInput::ScriptInput(ScriptInput&& other) noexcept
    : name(std::move(other.name)), modulePath(std::move(other.modulePath)), problem(std::move(other.problem)),
      fd(other.fd) {
  // The moved-from object must not close the descriptor that now belongs to this one.
  other.fd = -1;
}

ScriptInput::~ScriptInput() {
  if (fd >= 0) ::close(fd);
}

std::unique_ptr<std::FILE, int (*)(std::FILE*)> ScriptInput::Reader() const {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> none(nullptr, &std::fclose);
  if (fd < 0) return none;
  auto* cursor = new Cursor{fd, 0};
  std::FILE* stream = ::fopencookie(cursor, "r", cookie_io_functions_t{&ReadAt, nullptr, nullptr, &CloseCursor});
  if (stream == nullptr) {
    // A failed fopencookie never calls CloseCursor, so the Cursor is freed here.
    delete cursor;
    return none;
  }
  return {stream, &std::fclose};
}

} // namespace cli
