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

} // namespace

base::Status CheckSamplesFinite(runtime::Node& camera, const std::string& name, Interval ticks, int ticksPerFrame,
                                   const SampledValues& values) {
  if (ticks.Empty() || ticksPerFrame <= 0) return {};
  auto* object = dynamic_cast<CameraObject*>(camera.EvaluateObject(ticks.Start()));
  // 64-bit ticks, as in the module's walk, so that a range ending near the largest tick ends.
  for (std::int64_t t = ticks.Start(); t <= ticks.End(); t += ticksPerFrame) {
    const auto at = static_cast<TimeValue>(t);
    const Matrix3 tm = camera.GetWorldTransform(at);
    CameraSample sample;
    if (values.classic) {
      sample = SampleClassic(tm, object ? object->GetTargetDistance(at) : 0.0f);
      if (values.focalLength && object) sample.focalLength = FocalLength(object->GetFov(at));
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
