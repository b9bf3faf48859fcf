#pragma once
// The lines a sheet carries about what its drawing rests on but its input did not say: a field of
// view taken as the default or held constant, an aspect assumed, a terrain from another file, the
// frame rate the frames were sampled at.
#include <string>
#include <vector>

#include "plot/PlotInput.h"

namespace plot {

/// What the caller knows of where the flight and the terrain came from.
struct InputFacts {
  /// The field of view is the reader's default at every frame (a 4.0 script holds none).
  bool defaultFov = false;
  /// The camera is orthographic: the host gives it the angle that is as wide at its target
  /// distance as its view, and the sheet draws that angle in perspective.
  bool orthographic = false;
  /// Width over height is the default: neither the input nor --aspect gave it.
  bool aspectAssumed = false;
  /// The file the terrain was read from when it is not the input's own; empty otherwise.
  std::string terrainFile;
  /// The rate the frames were sampled at ("24", "29.97"); empty when the frames are not timed
  /// (a script's frames are its lines).
  std::string frameRate;
  /// The rate was given on the command line rather than taken from the scene.
  bool frameRateGiven = false;
};

/// One line for each fact that applies, in the order above; a field of view that is not the
/// default but the same at every frame gets a line that says so (after the orthographic line).
std::vector<std::string> AssumptionLines(const Flight& flight, const InputFacts& facts);

} // namespace plot
