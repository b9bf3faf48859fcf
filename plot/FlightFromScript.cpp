/*
 * Reads a script's data lines into the frames of a Flight. The path overload opens the file and
 * hands the stream to the other overload, which checks the header and then takes one line at a
 * time: count it, test it against the range, parse it, check its values, convert it through a key
 * record. The first bad line ends the read with an Error, so a partial flight is not returned.
 * Stream errors are looked for after the loop, because a failed read ends it just as the end of
 * the file does.
 */
#include "plot/FlightFromScript.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/Angles.h"
#include "geometry/CameraKeyRecord.h"
#include "script/ScriptDataLine.h"
#include "script/ScriptReader.h"

namespace plot {
namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A failed fopen gives an empty File, and unique_ptr doesn't call fclose on null.
File Open(const std::filesystem::path& path) { return File(std::fopen(path.c_str(), "rb"), &std::fclose); }

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

base::Result<Flight> FlightFromScript(const std::filesystem::path& script, const std::optional<base::FrameRange>& frames,
                                         float aspect) {
  const std::string where = "'" + script.string() + "'";
  File in = Open(script);
  if (!in) return base::Error{std::string("cannot open: ") + std::strerror(errno), where};
  return FlightFromScript(in.get(), where, frames, aspect);
}

// The stream stays the caller's: it is neither rewound nor closed here.
base::Result<Flight> FlightFromScript(std::FILE* in, const std::string& where, const std::optional<FrameRange>& frames,
                                         float aspect) {
  ScriptReader reader(in);
  if (!ReadScriptHeader(reader)) {
    if (std::ferror(in)) return base::Error{"cannot read it", where};
    return base::Error{std::string("not a VistaPro script: its first line is not '") + kScriptHeaderText + "'", where};
  }
  const float radiansPerDegree = base::kRadiansPerDegreeSingle;
  Flight flight;
  int dataLine = 0;
  while (reader.ReadLine() != 0) {
    ++dataLine;
    const int frame = dataLine - 1;
    if (frames && frame > frames->last) break;
    // The classic dialect's blocks start with a comment line or CameraXYZ.
    const bool classic = lineBuffer[0] == ';' || std::strncmp(lineBuffer, "CameraXYZ", 9) == 0;
    double values[kScriptDataFieldCount];
    const int fields = ParseScriptDataLine(lineBuffer, values);
    if (fields < kScriptDataFieldCount) {
      return base::Error{"data line " + std::to_string(dataLine) + " holds " + std::to_string(fields) +
                                " fields, not the six numbers of a 4.0-dialect line" +
                                (classic ? "; classic-dialect scripts are not read" : ""),
                            where};
    }
    // Comes after the field count check: a line before the range must still hold six fields, but
    // its values aren't tested for being finite.
    if (frames && frame < frames->first) continue;
    for (int i = 0; i < kScriptDataFieldCount; ++i) {
      // Tested as float, since 1e39 is finite as a double but not in single precision.
      if (!std::isfinite(static_cast<float>(values[i]))) {
        return base::Error{"data line " + std::to_string(dataLine) + ": field " + std::to_string(i + 1) + " (" +
                                  std::to_string(values[i]) + ") is not a finite number",
                              where};
      }
    }
    if (static_cast<long long>(flight.frames.size()) >= kMaxPlotFrames) {
      return base::Error{"more than " + std::to_string(kMaxPlotFrames) + " frames; a plot draws at most that many", where};
    }
    const CameraKeyRecord record = MakeCameraKeyRecord(dataLine, values);
    FlightFrame f;
    f.frame = record.frame;
    f.position = record.position;
    f.viewDirection = ViewDirection(record);
    f.upDirection = UpDirection(record);
    // Finite fields can still overflow or give NaN in the arithmetic that derives these vectors.
    if (!Finite(f.position) || !Finite(f.viewDirection) || !Finite(f.upDirection)) {
      return base::Error{"data line " + std::to_string(dataLine) + ": its position or directions are not finite", where};
    }
    f.horizontalFov = record.fovDegrees * radiansPerDegree;
    f.aspect = aspect;
    flight.frames.push_back(f);
  }
  // Must precede the empty test, or a failed read would be reported as a script without data
  // lines.
  if (std::ferror(in)) return base::Error{"cannot read it after data line " + std::to_string(dataLine), where};
  if (flight.frames.empty()) {
    if (dataLine == 0) return base::Error{"the script has no data lines: there is no flight to plot", where};
    // frames is set whenever this is reached: without a range, each line read either adds a frame
    // or returns an Error.
    return base::Error{"frames " + std::to_string(frames->first) + " to " + std::to_string(frames->last) +
                              " hold no data lines (the script's frames are 0 to " + std::to_string(dataLine - 1) + ")",
                          where};
  }
  return flight;
}

} // namespace plot
