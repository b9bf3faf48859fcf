#include "cli/FiniteSamples.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "geometry/CameraSampling.h"
#include "host/sdk/Scene.h"

namespace cli {
namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

/// The first value of a sample that is not finite, by the name the script gives it.
const char* FirstNonFinite(const CameraSample& s, const SampledValues& values, double& bad) {
  std::initializer_list<std::pair<const char*, double>> common{
      {"position x", s.position.x}, {"position y", s.position.y}, {"position z", s.position.z}};
  for (const auto& [name, value] : common) {
    if (!std::isfinite(value)) return bad = value, name;
  }
  if (values.classic) {
    for (const auto& [name, value] : {std::pair<const char*, double>{"target x", s.target.x}, {"target y", s.target.y},
                                      {"target z", s.target.z}, {"bank", s.bankDegrees}}) {
      if (!std::isfinite(value)) return bad = value, name;
    }
    if (values.focalLength && !std::isfinite(s.focalLength)) return bad = s.focalLength, "focal length";
    return nullptr;
  }
  for (const auto& [name, value] : {std::pair<const char*, double>{"bank", s.bank}, {"heading", s.heading},
                                    {"pitch", s.pitch}}) {
    if (!std::isfinite(value)) return bad = value, name;
  }
  return nullptr;
}

/// Whether every value sampled from tm (and a target distance within the same bound) is finite
/// without computing it: the entries finite, each axis row long enough and short enough for the
/// normalisation to give a unit row (from which the angles, taken by atan2, are finite), and the
/// position far enough inside float's range that the target point cannot overflow. A transform
/// outside these bounds is sampled in full.
bool SurelyFinite(const Matrix3& tm, double targetDistance) {
  constexpr double kFarthest = 1e37;  // two of these still sum to less than float's largest
  for (int i = 0; i < 3; ++i) {
    const Point3 row = tm.GetRow(i);
    const double length2 = static_cast<double>(row.x) * row.x + static_cast<double>(row.y) * row.y +
                           static_cast<double>(row.z) * row.z;
    if (!(length2 >= 1e-30 && length2 <= 1e30)) return false;
  }
  const Point3 p = tm.GetTrans();
  return std::fabs(p.x) <= kFarthest && std::fabs(p.y) <= kFarthest && std::fabs(p.z) <= kFarthest &&
         std::fabs(targetDistance) <= kFarthest;
}

} // namespace

base::Status CheckSamplesFinite(runtime::Node& camera, const std::string& name, Interval ticks, int ticksPerFrame,
                                   const SampledValues& values) {
  if (ticks.Empty() || ticksPerFrame <= 0) return {};
  auto* object = dynamic_cast<CameraObject*>(camera.EvaluateObject(ticks.Start()));
  // 64-bit ticks, as in the module's walk, so that a range ending near the largest tick ends.
  for (std::int64_t t = ticks.Start(); t <= ticks.End(); t += ticksPerFrame) {
    const auto at = static_cast<TimeValue>(t);
    const Matrix3 tm = camera.GetWorldTransform(at);
    const float distance = values.classic && object ? object->GetTargetDistance(at) : 0.0f;
    const double focalLength = values.focalLength && object ? FocalLength(object->GetFov(at)) : 0.0;
    if (SurelyFinite(tm, distance) && std::isfinite(focalLength)) continue;
    CameraSample sample;
    if (values.classic) {
      sample = SampleClassic(tm, distance);
      sample.focalLength = focalLength;
    } else {
      sample = SampleVersion4(tm);
    }
    double bad = 0.0;
    if (const char* what = FirstNonFinite(sample, values, bad)) {
      return base::Error{"camera '" + name + "' at frame " + std::to_string(t / ticksPerFrame) + ": the " + what +
                            " the script would get is " + Number(bad) + ", not a finite number; nothing was written"};
    }
  }
  return {};
}

} // namespace cli
