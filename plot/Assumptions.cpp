/*
 * Builds the sheet's text lines from the caller's facts and the flight's own frames. The camera
 * lines quote the first frame, so they are made only when the flight has one; the terrain and
 * frame rate lines need no frames. The order of the tests is the order of the lines.
 */
#include "plot/Assumptions.h"

#include "base/Angles.h"

#include <cmath>
#include <cstdio>

namespace plot {

namespace {

std::string Degrees(float radians) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f\u00B0", static_cast<double>(radians) * base::kDegreesPerRadian);
  return text;
}

// The comparison is exact, so the slightest zoom counts as varying, and so does a NaN angle, which
// differs even from itself. No frames gives false.
bool SameFovThroughout(const Flight& flight) {
  for (const FlightFrame& f : flight.frames) {
    if (f.horizontalFov != flight.frames.front().horizontalFov) return false;
  }
  return !flight.frames.empty();
}

} // namespace

std::vector<std::string> AssumptionLines(const Flight& flight, const InputFacts& facts) {
  std::vector<std::string> lines;
  if (!flight.frames.empty()) {
    const float fov = flight.frames.front().horizontalFov;
    if (facts.orthographic) {
      lines.push_back("orthographic camera: drawn in perspective with the angle as wide at its target distance");
    }
    // Tested before constancy, so a default angle is reported as assumed and not also as held.
    if (facts.defaultFov) {
      lines.push_back("field of view " + Degrees(fov) + " across, assumed: a 4.0 script holds none");
    } else if (SameFovThroughout(flight)) {
      lines.push_back("field of view " + Degrees(fov) + " across at every frame");
    }
    if (facts.aspectAssumed) {
      char aspect[32];
      std::snprintf(aspect, sizeof aspect, "%.3f", static_cast<double>(flight.frames.front().aspect));
      lines.push_back(std::string("picture width over height ") + aspect + " assumed (--aspect gives it)");
    }
  }
  if (!facts.terrainFile.empty()) lines.push_back("terrain from '" + facts.terrainFile + "' (--scene), as at its start");
  if (!facts.frameRate.empty()) {
    lines.push_back("sampled at " + facts.frameRate + " frames a second" +
                    (facts.frameRateGiven ? " (--fps)" : " (the scene's rate)"));
  }
  return lines;
}

} // namespace plot
