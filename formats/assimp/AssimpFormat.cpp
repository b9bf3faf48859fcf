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
  auto opened = formats::Opened(source);
  if (!opened) return opened.error();
  // The child reads through the descriptor of the one open, which it inherits, or the bytes the
  // parent holds: it opens nothing itself.
  // The child sends its reply as soon as it is made, while assimp's scene is still held, and ends.
  const ReadDone send = [](const Result<scene::SceneDescription>& outcome) { SendReply(EncodeOutcome(outcome)); };
  auto reply = RunBounded(
      [&] {
        if (opened->content) return EncodeOutcome(ReadScene(*opened->content, kind, name, options, send));
        auto bytes = formats::ReadWhole<std::vector<std::uint8_t>>(*opened, ~std::uint64_t{0}, "scene file");
        if (!bytes) return EncodeOutcome(bytes.error().In(Mention(name)));
        return EncodeOutcome(ReadScene(std::move(*bytes), kind, name, options, send));
      },
      limits);
  const std::string mention = Mention(name);
  if (!reply) return Error{mention + " could not be read: " + reply.error().message};
  auto description = DecodeOutcome(*reply);
  if (!description) {
    if (description.error().message.starts_with("the reader's reply")) {
      return Error{mention + " could not be read: " + description.error().message};
    }
    return description.error();
  }
  auto file = std::make_unique<formats::LoadedFile>();
  file->path = source.path;
  file->description = std::move(*description);
  if (!source.InMemory()) file->files.push_back(source.path);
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
