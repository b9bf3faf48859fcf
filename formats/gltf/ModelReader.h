#pragma once
// The model of a scene file from its one parsed JSON: each object the reading uses, each field's
// type, each index against the list it names (an index of 2^32 is out of range, never cut), and
// every buffer's bytes.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/gltf/FileAccess.h"
#include "formats/gltf/Model.h"

namespace gltf {

/// Where a file's buffers come from besides data URIs.
struct BufferSources {
  /// The folder of external files; none for a scene read from standard input, which then may
  /// refer to no file.
  const SceneFolder* folder = nullptr;
  /// A .glb's BIN chunk, which buffer 0 without a uri is.
  bool glb = false;
  std::optional<std::span<const std::uint8_t>> bin;
};

/// The model of doc, or an Error naming the object and the fault ("node 2: camera 4 does not
/// exist (the file has 1 cameras)", "accessor 0: count \"7\" is not a whole number"). Images are
/// never read: those whose uri names no file in the folder are listed in missingImages (by uri).
Result<Model> ReadModel(const nlohmann::ordered_json& doc, const BufferSources& sources,
                        std::vector<std::string>& missingImages);

} // namespace gltf
