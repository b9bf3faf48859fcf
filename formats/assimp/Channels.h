#pragma once
// Which animations of an assimp scene play, and each node's channel in them with where its key
// times start: the takes an FBX file states, Collada's channels as the tool read them.
#include "base/Result.h"
#include "formats/assimp/FileFacts.h"

namespace assimp::reader {

struct ReadContext;

/// Chooses the animations (the shared choice, or --animation) and fills context.channels, one per
/// node. Errors: two chosen animations that move one node, a name the file does not hold.
base::Status FindChannels(ReadContext& context);

/// Says, once, that takes are played from Blender's first frame (after FindChannels).
void SayBlendersFirstFrame(ReadContext& context);

/// Blender's FBX export with All Actions on writes each take "Object|Action" from time 0, the
/// first frame of the action, and states no LocalStart; Blender plays the action from its
/// scene's first frame, which the file does not state either: frame 1, Blender's default, is
/// taken (and said, once).
bool FromBlendersFirstFrame(const FbxTake& take);

/// The length of the file's frame, for FromBlendersFirstFrame: the stated time mode's, else the
/// rate of assimp's ticks.
double FileFrameSeconds(const ReadContext& context, double ticksPerSecond);

/// A take that leaves an ancestor of a camera still while another take moves it: the camera
/// flies as that take alone has it, which is rarely what its maker saw. One warning per
/// camera and ancestor, naming the take that moves it.
void WarnOfStillAncestors(ReadContext& context);

} // namespace assimp::reader
