#pragma once
// Writing a scene file: the loaded document with a new animated camera appended. The input's
// JSON objects keep their values and its buffers and images their bytes: nothing is rebuilt from
// the model, so nothing the model does not hold (zfar, extensions, images) can be lost or changed.
#include <filesystem>
#include <string>
#include <vector>

#include "base/Result.h"
#include "formats/gltf/Document.h"
#include "scene/SceneDescription.h"

namespace gltf {

using base::Error;
using base::Result;
using base::Status;

using scene::CameraAnimation;

/// The near plane of the cameras the writer makes.
inline constexpr double kCameraZnear = 0.1;

/// The animation of doc that a new camera's channels join: its only one, since readers that
/// play one animation at a time (many play the first, and keep the others muted or unplayed)
/// then play the camera with the rest of the scene. -1 when doc has none or several: the
/// camera then gets an animation of its own, as no one of several is the one to join.
int JoinedAnimation(const Document& doc);

/// Appends camera (when not null) to doc and writes doc to out, as a .glb when out ends in
/// ".glb", else as a .gltf. The camera becomes a perspective camera (no zfar), a root node of the
/// default scene named camera->name at its first key, and LINEAR translation and rotation
/// channels, added to the animation JoinedAnimation names or else to a new animation of the
/// camera's name; its data goes into a new buffer with a data URI (.gltf) or is appended to the
/// binary chunk (.glb). doc's JSON is changed in the process.
///
/// The base's files stay where they are. Written into another folder, the scene refers to them
/// from there: a buffer file inside that folder by its relative path, one outside it by a data URI
/// of its bytes (the tool reads no file outside a scene's folder), an image by its relative path
/// wherever it lies. Strings are written as valid UTF-8 (a bad byte of a caller's string becomes
/// U+FFFD), and the file's size is linear in the document's.
/// Refused: an output that is the input or one of its files, values that are not finite, a .glb
/// beyond 4 GiB.
Status WriteScene(Document& doc, const CameraAnimation* camera, const std::filesystem::path& out);

} // namespace gltf
