#pragma once
// Frame ranges: the frames a flight is read for, runs of frames that share a property (below the
// ground, for now), and their text for a warning.
#include <cstddef>
#include <string>
#include <vector>

#include "base/FrameRange.h"

namespace plot {

using base::FrameRange;

/// Adds frame to ranges: extends the last range when contiguous (frame is the flight's next entry
/// after that range's end, whatever its number: a flight sampled every tenth frame gives 0-90),
/// else starts a new range.
void AppendFrame(std::vector<FrameRange>& ranges, int frame, bool contiguous);

/// "40-52, 90"; after limit ranges, ", ... (N more)". Empty for no ranges.
std::string FormatFrameRanges(const std::vector<FrameRange>& ranges, std::size_t limit = 20);

} // namespace plot
