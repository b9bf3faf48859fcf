/*
 * Picks the entry of a fixed format table that handles a given file. Reading trusts the file's
 * first bytes before its name, while writing can go by the name alone and considers just the
 * formats that have a write function. When nothing matches, the caller gets an error listing the
 * extensions that would have worked.
 */
#include "formats/SceneFormats.h"

#include <algorithm>
#include <array>

#include "formats/assimp/AssimpFormat.h"
#include "formats/chan/ChanFormat.h"
#include "formats/gltf/GltfFormat.h"

namespace formats {
namespace {

// Table order decides which format wins when several match, and the order of extensions in
// messages.
constexpr std::array<const SceneFormat*, 4> kFormats{&gltf::kGltfFormat, &assimp::kFbxFormat, &assimp::kColladaFormat,
                                                     &chan::kChanFormat};

std::string LowerExtension(const std::filesystem::path& file) {
  // Table extensions are lower case, so "Scene.GLTF" must become ".gltf" to match.
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

const SceneFormat* ByExtension(const std::filesystem::path& file, bool writing) {
  const std::string ext = LowerExtension(file);
  for (const SceneFormat* format : kFormats) {
    if (writing && !format->write) continue;
    for (std::string_view e : format->extensions) {
      if (e == ext) return format;
    }
  }
  return nullptr;
}

} // namespace

std::span<const SceneFormat* const> AllFormats() { return kFormats; }

std::string ExtensionList(bool writing) {
  std::string list;
  for (const SceneFormat* format : kFormats) {
    if (writing && !format->write) continue;
    for (std::string_view e : format->extensions) list += (list.empty() ? "" : ", ") + std::string(e);
  }
  return list;
}

base::Result<const SceneFormat*> FormatForReading(const Source& source, std::string_view extension) {
  const std::span<const std::uint8_t> head = source.Head();
  for (const SceneFormat* format : kFormats) {
    if (format->recognises && format->recognises(head)) return format;
  }
  if (const SceneFormat* format = ByExtension(source.path, false)) return format;
  if (!extension.empty()) {
    // A path that is just ".gltf" counts as a name without an extension, so a dummy stem is put in
    // front: "-.gltf" yields ".gltf". The extension passed in must therefore include its dot.
    if (const SceneFormat* format = ByExtension(std::filesystem::path("-").concat(extension), false)) return format;
  }
  return base::Error{"'" + source.Name() + "' is not a scene file tolvarin reads: " + ExtensionList(false)};
}

base::Result<const SceneFormat*> FormatForWriting(const std::filesystem::path& out) {
  if (const SceneFormat* format = ByExtension(out, true)) return format;
  return base::Error{"'" + out.string() + "' is not a scene file tolvarin writes: " + ExtensionList(true)};
}

} // namespace formats
