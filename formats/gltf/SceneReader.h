#pragma once
// From a loaded file to the scene the host will hold.
#include <optional>
#include <string>

#include "base/Result.h"
#include "formats/SceneFormat.h"
#include "formats/gltf/Document.h"
#include "scene/SceneDescription.h"

namespace gltf {

using base::Error;
using base::Result;
using base::Status;

// The format-neutral scene this format reads into.
using namespace ::scene;

using formats::ReadOptions;

/// The nodes of the file's default scene (scene 0 when none is named, every root node when there
/// are no scenes) in scene order, their cameras and animation tracks. Errors name the object and
/// the fault: non-increasing key times, counts that do not match, pointers to missing objects,
/// two channels for one property.
Result<SceneDescription> ReadScene(const Document& doc, const ReadOptions& options);

} // namespace gltf
