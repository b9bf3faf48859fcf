#pragma once
// A sampled camera as the text of a .chan file.
#include <functional>
#include <string>
#include <string_view>

#include "base/Result.h"
#include "scene/SceneDescription.h"

namespace chan {

/// The text of a camera: one line per key (sampled in Y-up axes): the frame number (the key's time times
/// camera.framesPerSecond, rounded to the nearest frame), the position, the rotation as Euler
/// angles in degrees (ChanEuler.h) and the vertical field of view in degrees, apart by tabs.
/// Positions are written in the fewest decimals that read back to the same float, angles with
/// six (a millionth of a degree, finer than a float quaternion resolves); the text is the same in
/// every locale. An Error when a value is not finite, the vertical field of view writes as 0 or
/// 180 degrees or beyond, the rate is not positive, or two keys fall on one frame (no reader could
/// take the file back).

/// Status() when the camera's text can be written, else the first of those errors (of the keys,
/// the first in key order).
base::Status CheckWritable(const scene::CameraAnimation& camera);

/// Takes a block of whole lines, the next in the text; false stops the writing. Called on one
/// thread at a time, not always the caller's, while later blocks are made; the block is gone once
/// it returns.
using ChanSink = std::function<bool(std::string_view block)>;

/// Hands the text of a camera that CheckWritable accepts to sink, block by block in order. Long
/// cameras are formatted in ranges on the worker threads (runtime/scene/WorkerPool.h) while the
/// sink writes the blocks before, so a writer never holds the whole text. False when sink
/// returned false (no block follows).
bool WriteChanText(const scene::CameraAnimation& camera, const ChanSink& sink);

/// The text as one string, or CheckWritable's error.
base::Result<std::string> ChanText(const scene::CameraAnimation& camera);

} // namespace chan
