#pragma once
// A 4.0-dialect script's flight for the plot, read through the script layer as the import reads it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <optional>

#include "base/Result.h"
#include "plot/FlightFromScene.h"
#include "plot/PlotInput.h"

namespace plot {

/// The script's flight: data line n (counted from 1) is frame n - 1, its position, view and up
/// directions those of the import's key record for the line (MakeCameraKeyRecord, ViewDirection,
/// UpDirection), its horizontal field of view the record's. With frames, only the lines of those
/// frames. Errors name the file and the data line: no header, a line without six numbers (the
/// classic dialect is not read), a value that is not finite in single precision, no data lines
/// (or none in frames), more than kMaxPlotFrames frames, a read error.
base::Result<Flight> FlightFromScript(const std::filesystem::path& script, const std::optional<base::FrameRange>& frames,
                                         float aspect);
/// As above, from a stream read once to where the flight ends; where names it in the errors.
base::Result<Flight> FlightFromScript(std::FILE* in, const std::string& where, const std::optional<FrameRange>& frames,
                                         float aspect);

} // namespace plot
