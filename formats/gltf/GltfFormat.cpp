/*
 * Connects the glTF reader and writer to the program's table of scene formats. Read returns a
 * GltfFile that keeps the loaded document beside the scene description made from it; Write and
 * CameraPlacement receive such a file again as the base and cast it back to reach that document.
 * Running out of memory while reading or writing becomes an Error instead of an exception that
 * leaves these functions.
 */
#include "formats/gltf/GltfFormat.h"

#include <array>
#include <new>
#include <stdexcept>
#include <string_view>

#include "formats/gltf/Glb.h"
#include "formats/gltf/SceneReader.h"
#include "formats/gltf/SceneWriter.h"

namespace gltf {
namespace {

constexpr std::array<std::string_view, 2> kExtensions{".gltf", ".glb"};

/// A .glb's magic, or JSON's opening brace after white space and a byte-order mark.
bool Recognises(std::span<const std::uint8_t> head) {
  if (LooksLikeGlb(head)) return true;
  std::size_t i = 0;
  // The bytes EF BB BF 20 7B start the scan at 3, pass the blank and find the brace at 4. A head
  // of nothing but white space is not recognised.
  if (head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) i = 3;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
  return i < head.size() && head[i] == '{';
}

Result<std::unique_ptr<formats::LoadedFile>> Read(const formats::Source& source, const formats::ReadOptions& options) {
  const std::string name = source.Name();
  try {
    auto opened = formats::Opened(source);
    if (!opened) return opened.error();
    auto doc = LoadDocument(*opened);
    // Passed on as it is, because LoadDocument already names the file in its errors; the error
    // from ReadScene gets the name added below.
    if (!doc) return doc.error();
    auto file = std::make_unique<GltfFile>();
    file->path = source.path;
    // Moved into place first, so that ReadScene works on the document the file will keep.
    file->document = std::move(*doc);
    auto description = ReadScene(file->document, options);
    if (!description) return description.error().In(name);
    file->description = std::move(*description);
    // The scene holds what it needs of the file's bytes now; a base scene written back reads
    // them again.
    if (file->document.sparse) file->document.sparse->ReleasePages();
    // Warnings from loading go ahead of those ReadScene gave.
    file->description.warnings.insert(file->description.warnings.begin(), file->document.warnings.begin(),
                                      file->document.warnings.end());
    file->files = file->document.files;
    return std::unique_ptr<formats::LoadedFile>(std::move(file));
  } catch (const std::bad_alloc&) {
    return Error{"there is not enough memory to read it", name};
  } catch (const std::length_error&) {
    // A container asked to grow past its maximum size throws this instead of bad_alloc; both are
    // reported alike.
    return Error{"there is not enough memory to read it", name};
  }
}

Status Write(formats::LoadedFile* base, const scene::CameraAnimation* camera, const std::filesystem::path& out) {
  try {
    if (!base) {
      Document empty = EmptyDocument();
      return WriteScene(empty, camera, out);
    }
    // The cast gives null for a file loaded by another format, which has no glTF document to write
    // back.
    auto* gltfBase = dynamic_cast<GltfFile*>(base);
    if (!gltfBase) {
      return Error{"a base scene is written back only in its own format; '" + base->path.string() +
                   "' is not a glTF file"};
    }
    return WriteScene(gltfBase->document, camera, out);
  } catch (const std::bad_alloc&) {
    return Error{"there is not enough memory to write '" + out.string() + "'"};
  }
}

// Gives an empty string when there is no base or the base is of another format, since dynamic_cast
// of null is null too.
std::string CameraPlacement(const formats::LoadedFile* base) {
  const auto* gltfBase = dynamic_cast<const GltfFile*>(base);
  if (!gltfBase) return {};
  const Document& doc = gltfBase->document;
  if (const int joined = JoinedAnimation(doc); joined >= 0) {
    const auto& animation = doc.json["animations"][static_cast<std::size_t>(joined)];
    const auto name = animation.find("name");
    // The label is the quoted name, or the bare index when the name is absent, not a string or
    // empty: index 2 without a name reads "animation 2".
    const std::string label = name != animation.end() && name->is_string() && !name->get<std::string>().empty()
                                  ? "'" + name->get<std::string>() + "'"
                                  : std::to_string(joined);
    return "its keys added to the scene's animation " + label + ", so that it plays with the rest";
  }
  // Reached only when no animation is joined, so the count tells a scene without animations from
  // one whose animations stay separate.
  const std::size_t count = doc.model.animations.size();
  if (count == 0) return "its keys in an animation of its own, the scene's only one";
  return "its keys in an animation of its own beside the scene's " + std::to_string(count) +
         ", as no one of them is the one to join: a reader that plays one animation at a time must be told to play "
         "it (Blender's importer keeps it muted in the camera's NLA track)";
}

} // namespace

const formats::SceneFormat kGltfFormat{
    .name = "glTF 2.0",
    .extensions = kExtensions,
    .recognises = &Recognises,
    .read = &Read,
    .write = &Write,
    .cameraPlacement = &CameraPlacement,
    .writeAxes = scene::kYUp,
};

} // namespace gltf
