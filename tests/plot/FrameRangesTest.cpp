/*
 * Checks how frame numbers are gathered into inclusive ranges and how those ranges are printed as
 * a list.
 */
#include <gtest/gtest.h>

#include "plot/FrameRanges.h"

namespace {

using plot::FrameRange;

TEST(FrameRanges, ContiguousFramesExtendARangeAndAGapStartsOne) {
  std::vector<FrameRange> ranges;
  // The flag says whether the frame continues the last range; frame 40 passes false because there
  // is no range yet to continue.
  for (int frame : {40, 41, 42}) plot::AppendFrame(ranges, frame, !ranges.empty());
  plot::AppendFrame(ranges, 90, false);
  plot::AppendFrame(ranges, 100, true);  // the flight's next entry, whatever its number
  EXPECT_EQ(ranges, (std::vector<FrameRange>{{40, 42}, {90, 100}}));
}

TEST(FrameRanges, FormatAsAListAndStopAtTheLimit) {
  const struct {
    std::vector<FrameRange> ranges;
    // Counts ranges, not frames: with 2, the third range 7-9 is only counted.
    std::size_t limit;
    const char* text;
  } cases[] = {
      {{}, 20, ""},
      {{{90, 90}}, 20, "90"},
      {{{40, 52}, {90, 90}}, 20, "40-52, 90"},
      {{{1, 1}, {3, 4}, {7, 9}}, 2, "1, 3-4, ... (1 more)"},
  };
  for (const auto& c : cases) EXPECT_EQ(plot::FormatFrameRanges(c.ranges, c.limit), c.text);
}

} // namespace
