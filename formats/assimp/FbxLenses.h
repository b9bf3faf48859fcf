#pragma once
// An FBX camera's lens as the file states it (assimp drops the aperture mode and the film) and its
// animated lens as a field-of-view track.
#include <string>

#include "base/Result.h"
#include "formats/assimp/FileFacts.h"
#include "scene/CameraLens.h"

namespace assimp::reader {

struct ReadContext;

/// The file's own statement of the camera on node `name`, when it is FBX and has one.
const FbxCamera* FbxCameraOf(const ReadContext& context, const std::string& name);

/// The lens statement in host units: the orthographic width from file units to metres.
scene::LensStatement Statement(const ReadContext& context, const FbxCamera& c);

/// Each FBX camera's animated lens as its field-of-view track: the horizontal angle at each key
/// of the curve, through the same rule as the still lens. Keys are joined linearly (the curve's
/// tangents are not read): exact for the per-frame keys a baked export writes. Errors: a key that
/// is not a positive focal length or angle, naming the take, camera, property and key.
base::Status ReadLensTracks(ReadContext& context);

} // namespace assimp::reader
