#pragma once
// A sampled camera as the text of a .chan file.
#include <string>
#include <vector>

#include "base/Result.h"
#include "scene/SceneDescription.h"

namespace chan {

/// One line per key of camera (sampled in Y-up axes): the frame number (the key's time times
/// camera.framesPerSecond, rounded to the nearest frame), the position, the rotation as Euler
/// angles in degrees (ChanEuler.h) and the vertical field of view in degrees, apart by tabs.
/// Positions are written in the fewest decimals that read back to the same float, angles with
/// six (a millionth of a degree, finer than a float quaternion resolves); the text is the same in
/// every locale. An Error when a value is not finite, the vertical field of view writes as 0 or
/// 180 degrees or beyond, the rate is not positive, or two keys fall on one frame (no reader could
/// take the file back).
///
/// The text comes in blocks of whole lines, in order, to be written one after the other: long
/// cameras are formatted a block per thread (runtime/scene/Ranges.h), and the blocks are the
/// output's only copy.
base::Result<std::vector<std::string>> ChanTextBlocks(const scene::CameraAnimation& camera);

/// The blocks of ChanTextBlocks as one text.
base::Result<std::string> ChanText(const scene::CameraAnimation& camera);

} // namespace chan
