// The export's walk over a camera's frames: what the module samples, the tool counts and the plot
// draws.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/FrameWalk.h"
#include "base/Time.h"

namespace {

TEST(FrameWalk, FramesAskedForAreLabelledWithTheirNumbers) {
  const base::FrameWalk walk = base::WalkFrames(-2, 3, 160);
  EXPECT_EQ(walk.first, -320);
  EXPECT_EQ(walk.last, 480);
  EXPECT_EQ(walk.Count(), 6);
  EXPECT_EQ(walk.label, -2);
  EXPECT_EQ(walk.FirstFrame(), -2);
  EXPECT_EQ(base::WalkFrames(5, 4, 160).Count(), 0) << "a walk that ends before it starts takes nothing";
}

TEST(FrameWalk, KeysAreWalkedInWholeFramesFromTheFirstKey) {
  const struct {
    std::int64_t first, last;
    std::int64_t count, label, firstFrame;
  } cases[] = {
      {0, 16000, 101, 1, 0},      // keys on frames 0 and 100
      {80, 400, 3, 1, 0},         // the first key half way into frame 0: 80, 240, 400
      {80, 399, 2, 1, 0},         // the last key before a whole frame more
      {-80, 160, 2, 1, -1},       // a first key before time 0 lies in frame -1; its label truncates
      {-320, -320, 1, -1, -2},    // one key
      {base::kLastTick - 100, base::kLastTick, 1, base::kLastTick / 160 + 1, base::kLastTick / 160},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    const base::FrameWalk walk = base::WalkKeys(c.first, c.last, 160);
    EXPECT_EQ(walk.Count(), c.count);
    EXPECT_EQ(walk.label, c.label);
    EXPECT_EQ(walk.FirstFrame(), c.firstFrame);
  }
}

} // namespace
