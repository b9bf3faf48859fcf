#pragma once
// A scene file opened once. The tool opens every input a single time and decides its format from
// the first bytes of that open; the format then reads through the same descriptor (a regular
// file) or the bytes already read (a stream: standard input, a pipe, a FIFO, a device). A second
// open of a FIFO would wait for a writer that has gone; a second open of a path may find another
// file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"

namespace formats {

/// The first bytes kept for sniffing a format (signatures, a script's header).
inline constexpr std::size_t kHeadBytes = 4096;
/// The most a scene read from a stream may hold in memory: the most a glTF file can be (its
/// lengths are 32-bit); a stream that goes past it (a device that never ends) is refused there.
inline constexpr std::uint64_t kMostStreamedBytes = std::uint64_t{1} << 32;

class OpenFile;

/// Where a scene comes from.
struct Source {
  /// As the user named it; "-" for standard input.
  std::filesystem::path path;
  /// The whole file when it is held in memory (a stream, once Complete; bytes a caller has): a
  /// format reads these bytes instead of the file, and refuses every file beside it, as there is
  /// no folder to take them from.
  std::optional<std::vector<std::uint8_t>> content;
  /// The one open of the file, shared by copies; null for bytes given by a caller, or for a path
  /// that was never opened (then a format opens it once itself, see Opened).
  std::shared_ptr<OpenFile> file = nullptr;

  /// Opens path ("-": standard input) once and reads its first bytes. A stream's remaining bytes
  /// are read only by Complete.
  static base::Result<Source> Open(const std::filesystem::path& path);

  /// How messages name it: the path, or "standard input".
  std::string Name() const { return path == "-" ? std::string("standard input") : path.string(); }
  /// Up to kHeadBytes first bytes.
  std::span<const std::uint8_t> Head() const;
  /// Whether the bytes come from a stream (or a caller) rather than a regular file read in place.
  bool InMemory() const { return content.has_value() || IsStream(); }
  bool IsStream() const;
  /// Reads the rest of a stream into content, at most limit bytes (and at most half of the
  /// machine's memory); an Error naming the stream and the limit when it goes past. Nothing to do
  /// for a regular file.
  base::Status Complete(std::uint64_t limit = kMostStreamedBytes);
  /// The size in bytes (content's, or the regular file's).
  std::uint64_t Size() const;
  /// The descriptor of a regular file opened here, for mapping it; -1 for a stream, bytes in
  /// memory or a path not opened.
  int RegularDescriptor() const;
  /// Copies size bytes from offset; an Error when they are not all there or cannot be read.
  base::Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const;
  /// A stream over the bytes from the start, with a position of its own (for a stream not yet
  /// complete: its first bytes, then what is still to come, once, and reads fail with EFBIG past
  /// `most` bytes, see StoppedAtLimit). Null when it cannot be made.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> Reader(std::uint64_t most = ~std::uint64_t{0}) const;
  /// Whether a Reader of the stream stopped at its `most` bytes.
  bool StoppedAtLimit() const;
};

/// Half of the machine's physical memory: the most a stream is held in memory (a stream that
/// never ends is refused there rather than taking the machine); all of it when unknown.
std::uint64_t HalfOfMemory();

/// source as a format reads it: itself when it is opened or in memory, else the same path opened
/// once now (a caller that names a file without opening it, as tests do).
base::Result<Source> Opened(const Source& source);

/// All bytes of an opened source, at most limit (an Error naming the limit beyond it), into any
/// byte container.
template <class Bytes>
base::Result<Bytes> ReadWhole(const Source& source, std::uint64_t limit, const char* what) {
  const std::uint64_t size = source.Size();
  if (size > limit) {
    return base::Error{"it holds " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
                          " a " + what + " can be"};
  }
  Bytes bytes;
  bytes.resize(static_cast<std::size_t>(size));
  if (base::Status s = source.ReadAt(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())); !s) {
    return s.error();
  }
  return bytes;
}

} // namespace formats
