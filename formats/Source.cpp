/*
 * Opens a scene input once and serves its bytes through one shared descriptor, whether that is a
 * regular file or a stream that can be read only once. Source::Open reads the head for format
 * sniffing; after that a regular file is read by position, while a stream is either gathered into
 * content by Complete or passed on through a single Reader. Copies of a Source share the same
 * OpenFile, so its consumed flag lets only one of them drain a stream. Where content is set, it
 * takes precedence over the descriptor. Readers are stdio streams whose cursors hold a share of
 * the OpenFile, except those over content, which use its buffer directly.
 */
#include "formats/Source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace formats {

/// The descriptor of one open, and the first bytes read from it.
class OpenFile {
public:
  OpenFile(int fd, bool owned, bool regular, std::uint64_t size) : fd(fd), owned(owned), regular(regular), size(size) {}
  ~OpenFile() {
    // Standard input is not owned, so it stays open for the rest of the process.
    if (owned && fd >= 0) ::close(fd);
  }
  // A copy would close the same descriptor a second time, so sharing goes through shared_ptr.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  const int fd;
  const bool owned;
  const bool regular;
  const std::uint64_t size;  ///< of a regular file
  std::vector<std::uint8_t> head;
  /// A stream's bytes after the head have been read (by Complete or a Reader): they are not there
  /// to be read again.
  bool consumed = false;
  /// A Reader of the stream stopped at its limit.
  bool stoppedAtLimit = false;
};

namespace {

using FilePointer = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

/// Reads up to size bytes, retrying on signals; what read(2) returns.
ssize_t ReadSome(int fd, void* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, into, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  // Whole GiB are named as such, other sizes rounded to the nearest MiB: 4294967296 gives "4 GiB",
  // 1610612736 gives "1536 MiB".
  if (bytes % (kMiB << 10) == 0) return std::to_string(bytes >> 30) + " GiB";
  return std::to_string((bytes + kMiB / 2) / kMiB) + " MiB";
}

/// A regular file read at a position of the stream's own.
struct FileCursor {
  std::shared_ptr<OpenFile> file;
  off_t offset = 0;
};

// Uses pread with the cursor's own offset, so several Readers of one file do not move each other's
// position.
ssize_t ReadFile(void* cookie, char* buffer, size_t size) {
  auto* c = static_cast<FileCursor*>(cookie);
  for (;;) {
    const ssize_t n = ::pread(c->file->fd, buffer, size, c->offset);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) c->offset += n;
    return n;
  }
}

/// A stream: its head, then the descriptor.
struct StreamCursor {
  std::shared_ptr<OpenFile> file;
  // The limit counts the head's bytes too, since read grows for both sources.
  std::uint64_t most;
  std::size_t inHead = 0;
  std::uint64_t read = 0;
};

ssize_t ReadStream(void* cookie, char* buffer, size_t size) {
  auto* c = static_cast<StreamCursor*>(cookie);
  if (c->read >= c->most) {
    // stdio reports only that a read failed; this flag, kept in the shared OpenFile, tells the
    // limit from a real read error.
    c->file->stoppedAtLimit = true;
    errno = EFBIG;
    return -1;
  }
  // Cuts the request to what the limit leaves: with most at 5000 and the 4096 head bytes
  // delivered, a request for 8192 becomes 904.
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, c->most - c->read));
  ssize_t n = 0;
  if (c->inHead < c->file->head.size()) {
    // May return fewer bytes than asked; stdio calls again for more, and the descriptor is touched
    // only once the head is used up.
    n = static_cast<ssize_t>(std::min(size, c->file->head.size() - c->inHead));
    std::memcpy(buffer, c->file->head.data() + c->inHead, static_cast<std::size_t>(n));
    c->inHead += static_cast<std::size_t>(n);
  } else {
    n = ReadSome(c->file->fd, buffer, size);
  }
  if (n > 0) c->read += static_cast<std::uint64_t>(n);
  return n;
}

template <class Cursor>
int CloseCursor(void* cookie) {
  delete static_cast<Cursor*>(cookie);
  return 0;
}

template <class Cursor>
FilePointer CookieStream(Cursor* cursor, cookie_read_function_t* read) {
  std::FILE* stream = ::fopencookie(cursor, "r", cookie_io_functions_t{read, nullptr, nullptr, &CloseCursor<Cursor>});
  // A failed fopencookie never calls the close function, so the cursor is freed here; otherwise
  // fclose frees it through CloseCursor.
  if (stream == nullptr) delete cursor;
  return FilePointer(stream, &std::fclose);
}

} // namespace

base::Result<Source> Source::Open(const std::filesystem::path& path) {
  Source source;
  source.path = path;
  const bool standard = path == "-";
  const std::string name = standard ? std::string("standard input") : "'" + path.string() + "'";
  const int fd = standard ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return base::Error{"cannot open " + name + ": " + std::strerror(errno)};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved first because close may overwrite errno.
    const int e = errno;
    if (!standard) ::close(fd);
    return base::Error{"cannot open " + name + ": " + std::strerror(e)};
  }
  if (S_ISDIR(info.st_mode)) {
    if (!standard) ::close(fd);
    return base::Error{name + " is a folder, not a scene file"};
  }
  const bool regular = S_ISREG(info.st_mode);
  // From here the OpenFile owns the descriptor, so the error return below closes it by dropping
  // source.
  source.file = std::make_shared<OpenFile>(fd, !standard, regular, regular ? static_cast<std::uint64_t>(info.st_size) : 0);
  OpenFile& file = *source.file;
  file.head.resize(kHeadBytes);
  std::size_t got = 0;
  while (got < file.head.size()) {
    // Reading by position leaves the descriptor's offset alone and starts at byte 0 even if
    // standard input is a file already partly read. A pipe may deliver less than asked, hence the
    // loop.
    const ssize_t n = regular ? ::pread(fd, file.head.data() + got, file.head.size() - got, static_cast<off_t>(got))
                              : ReadSome(fd, file.head.data() + got, file.head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::Error{"cannot read " + name + ": " + std::strerror(errno)};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  file.head.resize(got);
  // A stream shorter than the head has ended already.
  if (!regular && got < kHeadBytes) {
    // With content set, Complete has nothing left to do and Reader can be called repeatedly.
    source.content = file.head;
    file.consumed = true;
  }
  return source;
}

bool Source::IsStream() const { return file && !file->regular; }

int Source::RegularDescriptor() const { return !content && file && file->regular ? file->fd : -1; }

std::span<const std::uint8_t> Source::Head() const {
  if (file) return file->head;
  if (content) return std::span(*content).first(std::min(content->size(), kHeadBytes));
  return {};
}

base::Status Source::Complete(std::uint64_t limit) {
  // Checking content first makes a second Complete succeed; consumed without content means the
  // bytes went to a Reader, another copy's Complete or a failed one.
  if (content || !IsStream()) return {};
  if (file->consumed) return base::Error{Name() + " has been read already"};
  // Set before reading, because even a failed attempt has taken bytes that cannot be had again.
  file->consumed = true;
  const std::uint64_t most = std::min(limit, HalfOfMemory());
  std::vector<std::uint8_t> bytes = file->head;
  std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
  for (;;) {
    const ssize_t n = ReadSome(file->fd, chunk.data(), chunk.size());
    if (n < 0) return base::Error{"cannot read " + Name() + ": " + std::strerror(errno)};
    if (n == 0) break;
    // Checked before the chunk is added. On a machine with 4 GiB of memory the default limit of 4
    // GiB drops to 2 GiB, and the message then mentions the machine.
    if (bytes.size() + static_cast<std::uint64_t>(n) > most) {
      return base::Error{Name() + " goes on past " + SizeText(most) + ", the most a scene read from a stream may hold" +
                            (most < limit ? " on this machine (half its memory)" : "") +
                            "; save it to a file and name the file"};
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
  content = std::move(bytes);
  return {};
}

std::uint64_t Source::Size() const {
  if (content) return content->size();
  return file && file->regular ? file->size : 0;
}

base::Status Source::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  const auto shortOf = [&] {
    return base::Error{"cannot read " + std::to_string(into.size()) + " bytes at offset " + std::to_string(offset) +
                          ": the file holds " + std::to_string(Size())};
  };
  if (content) {
    // Compares by subtraction, as offset plus size could wrap: with 100 bytes held, offset 90
    // leaves 10, so a request for 20 fails. The first test keeps the subtraction from wrapping.
    if (offset > content->size() || into.size() > content->size() - offset) return shortOf();
    std::copy_n(content->begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
    return {};
  }
  if (!file || !file->regular) return base::Error{"the bytes of " + Name() + " were not read"};
  std::size_t got = 0;
  while (got < into.size()) {
    const ssize_t n = ::pread(file->fd, into.data() + got, into.size() - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::Error{std::string("cannot read it: ") + std::strerror(errno)};
    if (n == 0) return shortOf();  // shorter than when it was opened
    got += static_cast<std::size_t>(n);
  }
  return {};
}

bool Source::StoppedAtLimit() const { return file && file->stoppedAtLimit; }

std::unique_ptr<std::FILE, int (*)(std::FILE*)> Source::Reader(std::uint64_t most) const {
  // The stream reads content's own buffer, so content must stay alive and unchanged until the
  // stream is closed. The limit applies only to streams not held in memory.
  if (content) {
    // fmemopen refuses a size of 0 on some C libraries; an empty stream reads the same from /dev/null.
    std::FILE* stream = content->empty() ? std::fopen("/dev/null", "rb")
                                         : ::fmemopen(const_cast<std::uint8_t*>(content->data()), content->size(), "rb");
    return FilePointer(stream, &std::fclose);
  }
  if (!file) return FilePointer(nullptr, &std::fclose);
  if (file->regular) return CookieStream(new FileCursor{file, 0}, &ReadFile);
  if (file->consumed) return FilePointer(nullptr, &std::fclose);
  // Marks the shared OpenFile, so a later Reader from any copy gets null instead of a stream
  // missing its start.
  file->consumed = true;
  return CookieStream(new StreamCursor{file, most}, &ReadStream);
}

std::uint64_t HalfOfMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  // The largest value acts as no limit in Complete's min.
  if (pages <= 0 || pageSize <= 0) return ~std::uint64_t{0};
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

base::Result<Source> Opened(const Source& source) {
  if (source.file || source.content) return source;
  return Source::Open(source.path);
}

} // namespace formats
