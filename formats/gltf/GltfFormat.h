#pragma once
// glTF 2.0 (.gltf, .glb) as a scene file format of the tool.
#include "formats/SceneFormat.h"
#include "formats/gltf/Document.h"

namespace gltf {

/// A glTF file as read: the description and the document the writer appends to.
class GltfFile : public formats::LoadedFile {
public:
  Document document;
};

extern const formats::SceneFormat kGltfFormat;

} // namespace gltf
