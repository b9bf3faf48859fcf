#pragma once
// The flights the benchmarks and their input generator share: one camera on a wavy path while it
// turns, as a 4.0-dialect script (exporter layout) and as a glTF camera animation, at any size.
#include <filesystem>
#include <random>
#include <string>

#include "formats/gltf/SceneWriter.h"

namespace bench {

/// frames keys, one a frame at 30 frames a second, in glTF axes.
gltf::CameraAnimation MakeFlight(int frames);

/// How the camera turns from line to line: smoothly, as a flight does, or to an orientation of
/// its own at every line (the worst case of the import's orientation chain: every key a turn).
enum class Turns { smooth, random };

/// The six fields of the script's data lines, one line after another from the first, before they
/// are printed: x, y, z, bank, heading, pitch.
class FlightLines {
public:
  explicit FlightLines(Turns turns);
  void Next(double fields[6]);

private:
  Turns turns;
  std::mt19937 random;
  int line = 0;
};

/// Writes MakeFlight(keys) as a Collada file, as Blender writes a flight: the camera node's
/// matrix keyed at every frame (LINEAR), and a zoom on its xfov at every frame; false when a
/// write fails.
bool WriteColladaFlight(const std::filesystem::path& path, int keys);

/// Writes the "Vista Script File" header and lines data lines to path; false when a write fails.
bool WriteFlightScript(const std::filesystem::path& path, int lines, Turns turns = Turns::smooth);

} // namespace bench
