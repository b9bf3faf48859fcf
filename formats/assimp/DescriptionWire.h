#pragma once
// A read's outcome (the scene description or the error) as bytes, for the pipe from the child
// process that runs assimp back to the tool. Both ends are this build of the tool, so the layout
// is the machine's own; the decoder still checks every count and index against what it has, so
// that a reply cut short or garbled by a dying child is an Error, never a crash or a huge
// allocation.
#include <cstdint>
#include <span>
#include <vector>

#include "base/Result.h"
#include "scene/SceneDescription.h"

namespace assimp {

std::vector<std::uint8_t> EncodeOutcome(const base::Result<scene::SceneDescription>& outcome);

/// The outcome the bytes hold; an Error saying the reply is damaged when they are not one whole
/// reply.
base::Result<scene::SceneDescription> DecodeOutcome(std::span<const std::uint8_t> bytes);

} // namespace assimp
