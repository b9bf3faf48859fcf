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
    flight.times.push_back(static_cast<float>(i / 30.0));
    flight.translations.push_back(static_cast<float>(500.0 * std::sin(s)));
    flight.translations.push_back(static_cast<float>(40.0 + 10.0 * std::sin(3.0 * s)));
    flight.translations.push_back(static_cast<float>(-300.0 * std::cos(s)));
    // A turn about the up axis (Y) after a pitch about X: the product stays a unit quaternion.
    const double yaw = 0.5 * s;
    const double pitch = 0.5 * 0.3 * std::sin(7.0 * s);
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    flight.rotations.push_back(static_cast<float>(cy * sp));
    flight.rotations.push_back(static_cast<float>(sy * cp));
    flight.rotations.push_back(static_cast<float>(-sy * sp));
    flight.rotations.push_back(static_cast<float>(cy * cp));
  }
  return flight;
}

bool WriteFlightScript(const std::filesystem::path& path, int lines, Turns turns) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fputs("Vista Script File\n\n", file) >= 0;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> angle(-3.14, 3.14), pitch(-1.5, 1.5);
  for (int i = 0; ok && i < lines; ++i) {
    const double s = i * 0.001;
    const bool smooth = turns == Turns::smooth;
    const double bank = smooth ? 0.3 * std::sin(7.0 * s) : angle(random);
    const double heading = smooth ? std::fmod(s, 6.28) - 3.14 : angle(random);
    const double tilt = smooth ? 0.5 * std::cos(5.0 * s) : pitch(random);
    ok = std::fprintf(file, "%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf\n", 500.0 * std::sin(s),
                      300.0 * std::cos(s), 40.0 + 10.0 * std::sin(3.0 * s), bank, heading, tilt) > 0;
  }
  return std::fclose(file) == 0 && ok;
}

} // namespace bench
