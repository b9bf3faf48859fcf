/*
 * Computes one camera path from the key or line index alone and gives it out as glTF key arrays, a
 * Collada file or a text script. The Collada writer first builds the glTF keys, then turns each
 * translation and quaternion into a matrix; the script writer pulls its lines from a stateful
 * generator. Key i and line i share a position, script (x, y, z) being glTF (x, z, -y), so the
 * position formulas must change together. After a failed write both writers skip the rest, still
 * close the file and return false.
 */
#include "bench/inputs/Flight.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace bench {

gltf::CameraAnimation MakeFlight(int frames) {
  gltf::CameraAnimation flight;
  flight.name = "Flight";
  flight.yfov = 0.8;
  const auto n = static_cast<std::size_t>(frames);
  flight.times.reserve(n);
  flight.translations.reserve(3 * n);
  flight.rotations.reserve(4 * n);
  for (int i = 0; i < frames; ++i) {
    const double s = i * 0.001;
    // Taken from the index rather than summed, so rounding never builds up: key 90 is at 3.0
    // seconds.
    flight.times.push_back(static_cast<float>(i / 30.0));
    flight.translations.push_back(static_cast<float>(500.0 * std::sin(s)));
    flight.translations.push_back(static_cast<float>(40.0 + 10.0 * std::sin(3.0 * s)));
    flight.translations.push_back(static_cast<float>(-300.0 * std::cos(s)));
    // A turn about the up axis (Y) after a pitch about X: the product stays a unit quaternion.
    const double yaw = 0.5 * s;
    const double pitch = 0.5 * 0.3 * std::sin(7.0 * s);
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Stored as x, y, z, w, the order in which WriteColladaFlight indexes four floats a key.
    flight.rotations.push_back(static_cast<float>(cy * sp));
    flight.rotations.push_back(static_cast<float>(sy * cp));
    flight.rotations.push_back(static_cast<float>(-sy * sp));
    flight.rotations.push_back(static_cast<float>(cy * cp));
  }
  return flight;
}

bool WriteColladaFlight(const std::filesystem::path& path, int keys) {
  const gltf::CameraAnimation flight = MakeFlight(keys);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const auto n = static_cast<std::size_t>(keys);
  // This text is itself the format string, so a percent sign added to it would be read as a
  // conversion.
  bool ok = std::fprintf(file, R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_cameras><camera id="Flight-camera" name="Flight"><optics><technique_common><perspective>
    <xfov sid="xfov">50</xfov><aspect_ratio>1.5</aspect_ratio><znear>0.1</znear><zfar>10000</zfar>
  </perspective></technique_common></optics></camera></library_cameras>
  <library_animations>
)") > 0;
  // Each value callback assigns ok outright; that cannot hide an earlier failure because the loop
  // calls it only while ok is true. The array's count is in floats, the accessor's in keys: 100
  // matrices give 1600 and 100.
  const auto list = [&](const char* id, std::size_t count, int stride, const char* param, auto value) {
    ok = ok && std::fprintf(file, "    <source id=\"%s\"><float_array id=\"%s-array\" count=\"%zu\">", id, id,
                            count * static_cast<std::size_t>(stride)) > 0;
    for (std::size_t k = 0; ok && k < count; ++k) value(k);
    ok = ok && std::fprintf(file, "</float_array><technique_common><accessor source=\"#%s-array\" count=\"%zu\" "
                                  "stride=\"%d\"><param name=\"%s\" type=\"float\"/></accessor></technique_common>"
                                  "</source>\n", id, count, stride, param) > 0;
  };
  // Every sampler takes the "time" source as input, so an output source needs one value group for
  // each time.
  const auto channel = [&](const char* id, const char* output, const char* target) {
    ok = ok && std::fprintf(file, "    <sampler id=\"%s-sampler\"><input semantic=\"INPUT\" source=\"#time\"/>"
                                  "<input semantic=\"OUTPUT\" source=\"#%s\"/></sampler>\n"
                                  "    <channel source=\"#%s-sampler\" target=\"%s\"/>\n", id, output, id, target) > 0;
  };
  ok = ok && std::fputs("   <animation id=\"Flight\" name=\"Flight\">\n", file) >= 0;
  list("time", n, 1, "TIME", [&](std::size_t k) { ok = std::fprintf(file, "%.7g ", flight.times[k]) > 0; });
  list("matrix", n, 16, "TRANSFORM", [&](std::size_t k) {
    const float* t = &flight.translations[3 * k];
    const double x = flight.rotations[4 * k], y = flight.rotations[4 * k + 1], z = flight.rotations[4 * k + 2],
                 w = flight.rotations[4 * k + 3];
    // Row by row, with the translation in the fourth column; the formulas hold only for a unit
    // quaternion. Key 0 has no rotation and the translation 0, 40, -300.
    ok = std::fprintf(file, "%.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g 0 0 0 1 ",
                      1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), t[0],
                      2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), t[1],
                      2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), t[2]) > 0;
  });
  // Swings between 30 and 70 degrees, starting at the camera's static 50.
  list("zoom", n, 1, "ANGLE", [&](std::size_t k) { ok = std::fprintf(file, "%.7g ", 50.0 + 20.0 * std::sin(k * 0.01)) > 0; });
  channel("matrix", "matrix", "Flight/transform");
  channel("zoom", "zoom", "Flight-camera/xfov");
  ok = ok && std::fputs(R"(   </animation>
  </library_animations>
  <library_visual_scenes><visual_scene id="Scene">
    <node id="Flight" name="Flight"><matrix sid="transform">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>
      <instance_camera url="#Flight-camera"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#Scene"/></scene>
</COLLADA>
)", file) >= 0;
  // fclose comes first so that it runs even when ok is false; it also reports failures of buffered
  // writes.
  return std::fclose(file) == 0 && ok;
}

// The fixed seed makes every random run repeat the same turns.
FlightLines::FlightLines(Turns turns) : turns(turns), random(1) {}

void FlightLines::Next(double fields[6]) {
  const double s = line++ * 0.001;
  const bool smooth = turns == Turns::smooth;
  std::uniform_real_distribution<double> angle(-3.14, 3.14), pitch(-1.5, 1.5);
  fields[0] = 500.0 * std::sin(s);
  fields[1] = 300.0 * std::cos(s);
  fields[2] = 40.0 + 10.0 * std::sin(3.0 * s);
  fields[3] = smooth ? 0.3 * std::sin(7.0 * s) : angle(random);
  // Climbs from -3.14 and wraps back about every 6280 lines.
  fields[4] = smooth ? std::fmod(s, 6.28) - 3.14 : angle(random);
  fields[5] = smooth ? 0.5 * std::cos(5.0 * s) : pitch(random);
}

bool WriteFlightScript(const std::filesystem::path& path, int lines, Turns turns) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fputs("Vista Script File\n\n", file) >= 0;
  FlightLines flight(turns);
  for (int i = 0; ok && i < lines; ++i) {
    double f[6];
    flight.Next(f);
    // The first smooth line holds 0.00, 300.00, 40.00, 0.00, -3.14 and 0.50, each padded to ten
    // characters.
    ok = std::fprintf(file, "%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf\n", f[0], f[1], f[2], f[3], f[4], f[5]) > 0;
  }
  return std::fclose(file) == 0 && ok;
}

} // namespace bench
