#pragma once
// The channels of the chosen animations as the description's tracks, their key times in seconds.
#include "base/Result.h"

namespace assimp::reader {

struct ReadContext;

/// Adds a translation, rotation and scale track per channel on a node read (a lone key sets the
/// rest value instead), then Collada's lens tracks. A channel whose node is not in the scene is
/// said and left out. Errors: key times that are not finite or run backwards, values that are not
/// finite or leave single precision, naming the animation, node, kind and key.
base::Status ReadTracks(ReadContext& context);

} // namespace assimp::reader
