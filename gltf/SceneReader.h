#pragma once
// From a loaded file to the scene the host will hold.
#include <optional>
#include <string>

#include "gltf/Document.h"
#include "gltf/Result.h"
#include "gltf/SceneDescription.h"

namespace gltf {

struct ReadOptions {
  /// Frames per second; chosen from the key times when not given (ChooseRate).
  std::optional<int> framesPerSecond;
  /// Only the animation of this name (or, when no name matches, of this index) applies.
  std::optional<std::string> animation;
  /// width / height for perspective cameras that give no aspectRatio.
  double defaultAspect = 4.0 / 3.0;
};

/// The nodes of the file's default scene (scene 0 when none is named, every root node when there
/// are no scenes) in scene order, their cameras and animation tracks. Errors name the object and
/// the fault: non-increasing key times, counts that do not match, pointers to missing objects,
/// two channels for one property.
Result<SceneDescription> ReadScene(const Document& doc, const ReadOptions& options);

} // namespace gltf
