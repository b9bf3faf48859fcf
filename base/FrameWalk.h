#pragma once
// The samples an export takes of a camera: ticks from a first to a last one inclusive, one frame
// apart, with the label its first line carries. The module writes them, the tool reports their
// count and the plot draws them, each from this one definition.
#include <cstdint>

namespace base {

/// A run of samples. Kept in 64 bits so that a run ending within a frame of the largest tick
/// still ends; every sampled tick lies within [first, last], so it fits host time when both do.
struct FrameWalk {
  std::int64_t first = 0;
  std::int64_t last = -1;
  /// > 0.
  std::int64_t ticksPerFrame = 1;
  /// The label of the first sample; each later one adds 1.
  std::int64_t label = 0;

  /// How many samples the walk takes: none when last < first.
  constexpr std::int64_t Count() const { return last < first ? 0 : (last - first) / ticksPerFrame + 1; }
  /// The frame the first sample lies in, counted from time 0 and rounded down (a first key
  /// between frames lies in the frame before it).
  constexpr std::int64_t FirstFrame() const {
    return first >= 0 ? first / ticksPerFrame : -((-first + ticksPerFrame - 1) / ticksPerFrame);
  }
};

/// Frames firstFrame to lastFrame, each labelled with its number.
constexpr FrameWalk WalkFrames(std::int64_t firstFrame, std::int64_t lastFrame, std::int64_t ticksPerFrame) {
  return {firstFrame * ticksPerFrame, lastFrame * ticksPerFrame, ticksPerFrame, firstFrame};
}

/// A camera's keys from tick first to tick last: whole frames on from the first key, labelled
/// from first / ticksPerFrame + 1 (truncated toward zero), as a key script numbers its lines.
constexpr FrameWalk WalkKeys(std::int64_t first, std::int64_t last, std::int64_t ticksPerFrame) {
  return {first, last, ticksPerFrame, first / ticksPerFrame + 1};
}

} // namespace base
