#pragma once
// A scene camera's flight for the plot, sampled through the runtime as the export samples it.
#include <optional>

#include "base/FrameRange.h"
#include "base/Result.h"
#include "plot/FrameRanges.h"
#include "plot/PlotInput.h"

namespace runtime {
class Node;
}

namespace plot {

/// Most frames a plot reads: the sheet holds about 100 bytes a frame while it is prepared, so a
/// longer flight is refused with an Error rather than exhausting memory.
inline constexpr long long kMaxPlotFrames = 10'000'000;

/// camera's flight, one frame at a time as the export walks it: at the ticks of frames when
/// given, else from the first key of the node's animation tree (runtime::KeyRange) to its last, one
/// frame apart. Each frame is the node's world transform there with its axis rows normalised as the
/// export's sampling does: position its translation, view direction its -Z axis, up direction its
/// +Y axis; the horizontal field of view is the camera's at that time. Frames are numbered from
/// the first sample's tick (rounded down to a frame). The samples are taken on several threads:
/// nothing may change the scene meanwhile. Errors: the node shows no camera, is in no scene, has
/// no keys while frames is not given; more than kMaxPlotFrames frames; a frame beyond the host's
/// time.
base::Result<Flight> FlightFromCamera(runtime::Node& camera, const std::optional<base::FrameRange>& frames, float aspect);

} // namespace plot
