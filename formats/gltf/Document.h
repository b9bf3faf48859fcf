#pragma once
// A scene file as loaded: its JSON exactly as written (for the writer, which appends to it) and
// tinygltf's model of it with every buffer's bytes (for the reader).
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "formats/gltf/FileAccess.h"
#include "runtime/util/Result.h"

namespace tinygltf {
class Model;
}

namespace gltf {

using runtime::Error;
using runtime::Result;
using runtime::Status;

/// How a file stores its JSON and buffers.
enum class Container { Gltf, Glb };

/// The container an output path asks for: ".glb" (any case) is Glb, anything else Gltf.
Container ContainerOf(const std::filesystem::path& path);

/// A loaded, structurally checked scene file. Images are not decoded.
struct Document {
  Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  std::filesystem::path path;
  Container container = Container::Gltf;
  /// The folder buffers and images were read from.
  std::filesystem::path folder;
  nlohmann::ordered_json json;
  std::unique_ptr<tinygltf::Model> model;
};

/// Reads, parses and checks a .gltf or .glb file (told apart by its first bytes). External files
/// come only from the scene's folder (SceneFolder). Every fault is an Error naming the file and
/// the problem: truncated or damaged .glb, bad JSON, a missing or refused file, an index out of
/// range, an accessor out of its buffer's bounds.
Result<Document> LoadDocument(const std::filesystem::path& path);

/// The document of an empty scene, as the writer starts from when there is no base scene.
Document EmptyDocument();

} // namespace gltf
