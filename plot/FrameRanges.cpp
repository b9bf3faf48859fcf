/*
 * Collects frame numbers into runs and prints them as short text with a cap on its length.
 */
#include "plot/FrameRanges.h"

namespace plot {

void AppendFrame(std::vector<FrameRange>& ranges, int frame, bool contiguous) {
  // The first frame starts a range even when contiguous is set, since back() needs an element.
  if (contiguous && !ranges.empty()) {
    ranges.back().last = frame;
  } else {
    ranges.push_back({frame, frame});
  }
}

std::string FormatFrameRanges(const std::vector<FrameRange>& ranges, std::size_t limit) {
  std::string text;
  // With 23 ranges and a limit of 20, the text ends in "(3 more)".
  const std::size_t shown = ranges.size() < limit ? ranges.size() : limit;
  for (std::size_t k = 0; k < shown; ++k) {
    if (k > 0) text += ", ";
    text += std::to_string(ranges[k].first);
    if (ranges[k].last != ranges[k].first) text += "-" + std::to_string(ranges[k].last);
  }
  if (shown < ranges.size()) text += ", ... (" + std::to_string(ranges.size() - shown) + " more)";
  return text;
}

} // namespace plot
