#pragma once
// Frames first to last, both included: what --frames asks for, what the export's dialog is given,
// what a plot draws and the runs of frames it reports.

namespace base {

/// Frames first to last, both included, as frame numbers.
struct FrameRange {
  int first = 0;
  int last = 0;
  bool operator==(const FrameRange&) const = default;
};

} // namespace base
