#pragma once
// A scene file as loaded: its JSON as written (for the writer, which appends to it), parsed once,
// and the model of it with every buffer's bytes (for the reader).
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Result.h"
#include "formats/Source.h"
#include "formats/gltf/FileAccess.h"
#include "formats/gltf/JsonText.h"
#include "formats/gltf/Model.h"

namespace gltf {

using base::Error;
using base::Result;
using base::Status;

/// How a file stores its JSON and buffers.
enum class Container { Gltf, Glb };

/// The container an output path asks for: ".glb" (any case) is Glb, anything else Gltf.
Container ContainerOf(const std::filesystem::path& path);

/// A loaded, structurally checked scene file. Images are neither read nor decoded. Move only: the
/// model's buffers may be views into bytes.
struct Document {
  Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  /// As the caller named it; empty for a new scene.
  std::filesystem::path path;
  Container container = Container::Gltf;
  /// The folder buffers were read from and images are looked for in (resolved); empty when the
  /// file came from standard input or is a new scene.
  std::filesystem::path folder;
  /// A .glb as read, which holds its BIN chunk; empty for a .gltf, whose JSON holds it all, and
  /// for a .glb read in place (sparse).
  FileBytes bytes;
  /// A .glb file read in place: its header, chunk headers, JSON chunk and the part of its BIN
  /// chunk that buffer 0 declares; nothing else of the file is read.
  std::shared_ptr<const SparseFileBytes> sparse;
  /// The JSON as the file holds it.
  nlohmann::ordered_json json;
  Model model;
  /// Said once per load: images whose files are not in the folder.
  std::vector<std::string> warnings;
  /// Every file read: the scene file and its buffers' files, and the image files found (resolved).
  std::vector<std::filesystem::path> files;
};

/// Reads, parses and checks a .gltf or .glb file (told apart by its first bytes). External files
/// come only from the scene's folder (SceneFolder). Every fault is an Error naming the file and
/// the problem: truncated or damaged .glb, bad or too deeply nested JSON, a missing or refused
/// buffer file, an index out of range, an accessor out of its buffer's bounds.
Result<Document> LoadDocument(const std::filesystem::path& path);
/// As LoadDocument, through the one open of a file (a regular file read through its descriptor, a
/// named stream from the bytes held, its buffers from its folder); "-" as from LoadDocumentFromBytes.
Result<Document> LoadDocument(const formats::Source& source);

/// As LoadDocument, for a file's bytes already read (standard input), which has no folder: a
/// buffer or image it refers to by a file name is refused. name is how messages name it.
Result<Document> LoadDocumentFromBytes(FileBytes bytes, const std::string& name);

/// The document of an empty scene, as the writer starts from when there is no base scene.
Document EmptyDocument();

} // namespace gltf
