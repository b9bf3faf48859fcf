#include "formats/chan/ChanWriter.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/Angles.h"
#include "formats/chan/ChanEuler.h"

namespace chan {
namespace {

using base::Error;


void Append(std::string& out, const char* begin, const char* end) { out.append(begin, static_cast<std::size_t>(end - begin)); }

/// The float in fixed notation, as few digits as read back to it.
void AppendPosition(std::string& out, float value) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  Append(out, text, r.ptr);
}

void AppendDegrees(std::string& out, double value) {
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  Append(out, text, r.ptr);
}

} // namespace

base::Result<std::string> ChanText(const scene::CameraAnimation& camera) {
  const std::size_t n = camera.times.size();
  if (camera.translations.size() != 3 * n || camera.rotations.size() != 4 * n) {
    return Error{"camera '" + camera.name + "': its keys' times, positions and rotations do not match"};
  }
  if (!(camera.framesPerSecond.PerSecond() > 0)) {
    return Error{"camera '" + camera.name + "': " + camera.framesPerSecond.Text() + " frames per second is no rate"};
  }
  if (!std::isfinite(camera.yfov)) return Error{"camera '" + camera.name + "': its field of view is not finite"};
  std::string out;
  out.reserve(n * 72);
  EulerDegrees previousAngles;
  long long previousFrame = std::numeric_limits<long long>::min();
  for (std::size_t k = 0; k < n; ++k) {
    const float* p = &camera.translations[3 * k];
    const float* q = &camera.rotations[4 * k];
    bool finite = std::isfinite(camera.times[k]);
    for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(p[i]);
    for (int i = 0; i < 4; ++i) finite = finite && std::isfinite(q[i]);
    const double frames = std::round(static_cast<double>(camera.times[k]) * camera.framesPerSecond.PerSecond());
    if (!finite || !(std::fabs(frames) < 1e15)) {
      return Error{"camera '" + camera.name + "' key " + std::to_string(k + 1) + ": its time or transform is not finite"};
    }
    const long long frame = static_cast<long long>(frames);
    if (frame <= previousFrame) {
      return Error{"camera '" + camera.name + "' keys " + std::to_string(k) + " and " + std::to_string(k + 1) +
                   " fall on one frame (" + std::to_string(frame) + " at " + camera.framesPerSecond.Text() +
                   " fps); a .chan file has one line per frame"};
    }
    previousFrame = frame;

    const double len = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
    const double scale = len > 0.0 ? 1.0 / len : 1.0;
    const EulerDegrees angles = EulerFromQuaternion({q[0] * scale, q[1] * scale, q[2] * scale, q[3] * scale}, previousAngles);
    previousAngles = angles;

    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, frame);
    Append(out, text, r.ptr);
    for (int i = 0; i < 3; ++i) {
      out += '\t';
      AppendPosition(out, p[i]);
    }
    for (double a : {angles.x, angles.y, angles.z}) {
      out += '\t';
      AppendDegrees(out, a);
    }
    out += '\t';
    AppendDegrees(out, camera.yfov * base::kDegreesPerRadian);
    out += '\n';
  }
  return out;
}

} // namespace chan
