#pragma once
// What a scene file format offers the tool: reading a file into the format-neutral scene
// description, and writing a file with an imported camera. Each format fills in one SceneFormat;
// the table in SceneFormats.h lists them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "formats/Source.h"
#include "scene/Axes.h"
#include "scene/FrameRate.h"
#include "scene/SceneDescription.h"

namespace formats {

/// How to read a file where it does not say itself.
struct ReadOptions {
  /// Frames per second; chosen from the key times when not given (scene::ChooseRate).
  std::optional<scene::FrameRate> framesPerSecond;
  /// Only the animations of these names (or, where no name matches, of these numbers from 0)
  /// apply; all of them (scene/AnimationChoice.h) when empty.
  std::vector<std::string> animations;
  /// width / height for perspective cameras that give no aspect ratio.
  double defaultAspect = scene::kDefaultAspect;
  /// Whether defaultAspect was given by the user rather than assumed: a reader that turns an angle
  /// through it warns when it was assumed.
  bool aspectGiven = false;
  /// Read the triangles of the mesh nodes into SceneDescription::meshes, for drawing the ground;
  /// a format that holds no meshes reads none.
  bool meshes = false;
};

/// A file as read: its scene, and whatever its format keeps to write the file again (a subclass
/// per format).
class LoadedFile {
public:
  virtual ~LoadedFile() = default;

  std::filesystem::path path;
  scene::SceneDescription description;
  /// Every file the scene was read from: the file itself and the files it refers to (buffers,
  /// images), as opened, so that no output replaces one of them.
  std::vector<std::filesystem::path> files;
};

/// One file format.
struct SceneFormat {
  /// As messages name it: "glTF 2.0".
  std::string_view name;
  /// The extensions it is chosen by, lower case with the dot, the usual one first.
  std::span<const std::string_view> extensions;
  /// Whether a file's first bytes (up to kHeadBytes) are this format's; null when it has no signature.
  bool (*recognises)(std::span<const std::uint8_t> head) = nullptr;
  /// Reads a file through its one open (Source), whose stream bytes are complete. Every fault is
  /// an Error naming the problem.
  base::Result<std::unique_ptr<LoadedFile>> (*read)(const Source& source, const ReadOptions& options) = nullptr;
  /// Writes base (read by this format; null for an empty scene) with camera (when not null) added,
  /// to out, replacing it only when complete. Null for a format that is only read.
  base::Status (*write)(LoadedFile* base, const scene::CameraAnimation* camera, const std::filesystem::path& out) = nullptr;
  /// Where write puts a camera's keys in base (null: an empty scene), for the message that says
  /// what was written: "its keys added to the scene's animation 'Flight'"; empty when there is
  /// no choice to tell of. Asked before write, which may change base. Null for a format that has
  /// none.
  std::string (*cameraPlacement)(const LoadedFile* base) = nullptr;
  /// Whether a written file keeps the camera's aspect ratio; one that keeps only the vertical
  /// angle (a .chan) is right only for a render of the aspect the camera was written at.
  bool writesAspect = true;
  /// The world axes a camera is sampled in for write.
  scene::WorldAxes writeAxes;
};

} // namespace formats
