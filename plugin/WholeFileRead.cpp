#include "plugin/WholeFileRead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

/// Bytes of one read of ReadWholeFile: the copy out of the page cache and the first touch of
/// the text's pages are spread over the threads.
constexpr std::size_t kReadBlockBytes = std::size_t{1} << 20;

struct FileRead {
  int descriptor;
  char* text;
  std::size_t bytes;
  std::atomic<bool> failed{false};
};

void ReadBlock(void* context, int index) {
  FileRead& read = *static_cast<FileRead*>(context);
  std::size_t at = static_cast<std::size_t>(index) * kReadBlockBytes;
  const std::size_t end = std::min(at + kReadBlockBytes, read.bytes);
  while (at < end) {
    const ssize_t got = ::pread(read.descriptor, read.text + at, end - at, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      read.failed = true;
      return;
    }
    at += static_cast<std::size_t>(got);
  }
}

} // namespace

long RegularFileSize(std::FILE* file) {
  struct stat info {};
  const int descriptor = ::fileno(file);
  if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<long>(info.st_size);
}

bool ReadWholeFile(std::FILE* file, char* text, std::size_t bytes, ConcurrentWork& work) {
  const int descriptor = ::fileno(file);
  const std::size_t blocks = bytes / kReadBlockBytes + 1;
  if (descriptor < 0 || blocks > static_cast<std::size_t>(INT32_MAX)) return false;
  FileRead read{descriptor, text, bytes};
  work.Run(static_cast<int>(blocks), ReadBlock, &read);
  if (read.failed) return false;
  // A file that has grown since its size was taken is read as a stream.
  char after = 0;
  ssize_t more = 0;
  do {
    more = ::pread(descriptor, &after, 1, static_cast<off_t>(bytes));
  } while (more < 0 && errno == EINTR);
  return more == 0;
}
