// The .chan writer on every camera it can be handed: the bytes give the keys' count, rate, first
// frame and time steps (within host time, as the host samples), positions, rotations, field of
// view and aspect ratio, each as raw numbers (infinities, NaNs, extremes and zeros included).
// Checks besides the sanitizers: the writer refuses what it cannot write, and what it writes, the
// tool's own reader takes back, one line a key.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/Time.h"
#include "formats/chan/ChanReader.h"
#include "formats/chan/ChanWriter.h"
#include "scene/FrameRate.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  scene::CameraAnimation camera;
  camera.name = "Camera";
  const std::size_t keys = in.Next<std::uint8_t>() % 65;
  const auto& rates = scene::kCandidateRates;
  camera.framesPerSecond = rates[in.Next<std::uint8_t>() % std::size(rates)];
  camera.yfov = in.Next<double>();
  camera.aspectRatio = in.Next<double>();
  // Times lie within host time, as the host's samples do, and increase: each step is a whole
  // number of frames or the next float.
  const double fps = camera.framesPerSecond.PerSecond();
  const std::int64_t lastFrame = base::LastFrameInTicks(camera.framesPerSecond.TicksPerFrame()) - 256;
  std::int64_t frame = static_cast<std::int64_t>(in.Next<std::int32_t>()) % lastFrame;
  float time = static_cast<float>(static_cast<double>(frame) / fps);
  for (std::size_t k = 0; k < keys && in.Left(); ++k) {
    const std::uint8_t step = in.Next<std::uint8_t>();
    if (k > 0) {
      frame += step < 200 ? step + 1 : 0;
      time = step < 200 ? static_cast<float>(static_cast<double>(frame) / fps) : std::nextafter(time, INFINITY);
      if (std::fabs(static_cast<double>(time) * fps) > static_cast<double>(lastFrame)) break;
    }
    camera.times.push_back(time);
    for (int c = 0; c < 3; ++c) camera.translations.push_back(in.Next<float>());
    float q[4];
    double norm = 0.0;
    for (float& v : q) {
      v = in.Next<float>();
      norm += static_cast<double>(v) * v;
    }
    norm = std::sqrt(norm);
    for (float& v : q) camera.rotations.push_back(std::isfinite(norm) && norm > 0.0 ? static_cast<float>(v / norm) : 0.0f);
    if (!(std::isfinite(norm) && norm > 0.0)) camera.rotations.back() = 1.0f;
  }
  // A camera without keys is never written: the import makes none from a script without data.
  if (camera.times.empty()) return 0;
  const auto text = chan::ChanText(camera);
  if (!text) return 0;
  formats::ReadOptions options;
  options.framesPerSecond = camera.framesPerSecond;
  const auto back = chan::ReadChan(*text, "Camera", options);
  FUZZ_CHECK(back.ok(), "the reader refuses what the writer wrote: %s\n%s", back.error().What().c_str(), text->c_str());
  std::size_t lines = 0;
  for (char c : *text) lines += c == '\n';
  FUZZ_CHECK(lines == camera.times.size(), "%zu lines for %zu keys", lines, camera.times.size());
  return 0;
}
