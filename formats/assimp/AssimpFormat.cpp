/*
 * Offers FBX and Collada as read-only formats whose files are parsed in a forked child. Both read
 * functions go through ReadBounded, which has the child load and parse the file and encode the
 * scene or the error as bytes. The parent decodes those bytes into a LoadedFile, so a crash or
 * runaway parse ends the child and comes back as an Error.
 */
#include "formats/assimp/AssimpFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "formats/assimp/DescriptionWire.h"

namespace assimp {
namespace {

constexpr std::array<std::string_view, 1> kFbxExtensions{".fbx"};
constexpr std::array<std::string_view, 1> kColladaExtensions{".dae"};

// The view borrows the bytes and carries their length, so a head shorter than a signature simply
// fails to match.
std::string_view Head(std::span<const std::uint8_t> head) {
  return {reinterpret_cast<const char*>(head.data()), head.size()};
}

/// Binary FBX's magic, or the comment ASCII FBX files open with.
bool RecognisesFbx(std::span<const std::uint8_t> head) {
  const std::string_view h = Head(head);
  return h.starts_with("Kaydara FBX Binary") || h.starts_with("; FBX ");
}

/// A COLLADA root element within the first bytes (after the XML declaration).
bool RecognisesCollada(std::span<const std::uint8_t> head) { return Head(head).find("<COLLADA") != std::string_view::npos; }

/// The whole file, in the child. Only regular files: a device or a pipe named like a scene would
/// only run into the child's bounds.
Result<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
  const std::string name = "'" + path.string() + "'";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{"cannot open " + name + ": " + std::strerror(errno)};
  struct stat st {};
  // Checking the open descriptor rather than the path makes the test apply to the very file that
  // is read next.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Error{name + " is not a regular file"};
  }
  // The size is fixed here: bytes appended later are not read, and an empty file returns an empty
  // vector without a read.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read of 0 before the expected size means the file shrank. That sets no errno, so EIO
      // stands in for it. The value is saved first because close may change errno.
      const int e = n < 0 ? errno : EIO;
      close(fd);
      return Error{"cannot read " + name + ": " + std::strerror(e)};
    }
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return bytes;
}

// The SceneFormat signature has no place for limits, so the defaults are worked out on each call.
Result<std::unique_ptr<formats::LoadedFile>> ReadFbx(const formats::Source& source, const formats::ReadOptions& options) {
  return ReadBounded(source, FileKind::Fbx, options, DefaultLimits());
}

Result<std::unique_ptr<formats::LoadedFile>> ReadCollada(const formats::Source& source, const formats::ReadOptions& options) {
  return ReadBounded(source, FileKind::Collada, options, DefaultLimits());
}

} // namespace

Result<std::unique_ptr<formats::LoadedFile>> ReadBounded(const formats::Source& source, FileKind kind,
                                                         const formats::ReadOptions& options, const ChildLimits& limits) {
  const std::string name = source.Name();
  // The lambda runs in the child's copy of memory. Its captures are readable there, but nothing it
  // changes reaches the parent except the returned bytes.
  auto reply = RunBounded(
      [&] {
        if (source.content) return EncodeOutcome(ReadScene(*source.content, kind, name, options));
        auto bytes = ReadWholeFile(source.path);
        // A failure to open or read the file travels in the same encoding as a parse error.
        if (!bytes) return EncodeOutcome(bytes.error());
        return EncodeOutcome(ReadScene(*bytes, kind, name, options));
      },
      limits);
  const std::string mention = Mention(name);
  if (!reply) return Error{mention + " could not be read: " + reply.error().message};
  auto description = DecodeOutcome(*reply);
  if (!description) {
    // This prefix marks an error about the reply itself, which still needs the file's name. Other
    // errors pass through unchanged, so rewording the prefix where it is produced would drop the
    // name from the message.
    if (description.error().message.starts_with("the reader's reply")) {
      return Error{mention + " could not be read: " + description.error().message};
    }
    return description.error();
  }
  auto file = std::make_unique<formats::LoadedFile>();
  file->path = source.path;
  file->description = std::move(*description);
  // Standard input has no file on disk that an output could replace.
  if (!source.content) file->files.push_back(source.path);
  return file;
}

// The null write keeps FormatForWriting from choosing this entry.
const formats::SceneFormat kFbxFormat{
    .name = "FBX",
    .extensions = kFbxExtensions,
    .recognises = &RecognisesFbx,
    .read = &ReadFbx,
    .write = nullptr,
    .writeAxes = scene::kZUp,
};

const formats::SceneFormat kColladaFormat{
    .name = "Collada",
    .extensions = kColladaExtensions,
    .recognises = &RecognisesCollada,
    .read = &ReadCollada,
    .write = nullptr,
    .writeAxes = scene::kZUp,
};

} // namespace assimp
