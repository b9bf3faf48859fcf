#include "formats/chan/ChanWriter.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

#include "base/Angles.h"
#include "formats/chan/ChanEuler.h"
#include "formats/chan/FixedSix.h"
#include "runtime/scene/Ranges.h"

namespace chan {
namespace {

using base::Error;

/// Keys whose lines are made in one go: what they need besides their text (64 bytes a key) stays
/// a few megabytes however long the camera.
constexpr std::size_t kKeysPerPass = std::size_t{1} << 17;
/// Keys a thread formats at least, so that a short camera stays on one thread.
constexpr int kKeysPerRange = 1 << 13;
/// Room for a line of usual values; longer ones grow the block.
constexpr std::size_t kTypicalLineLength = 80;

/// One key between the passes: its frame and its rotation's angles, first as the candidates
/// and then, in first, as the angles chosen.
struct KeyWork {
  long long frame = 0;
  bool finite = false;
  EulerCandidates angles;
};

char* AppendPosition(char* out, char* end, float value) {
  return std::to_chars(out, end, value, std::chars_format::fixed).ptr;
}

/// Everything about key k that needs no other key.
KeyWork Prepare(const scene::CameraAnimation& camera, std::size_t k) {
  KeyWork work;
  const float* p = &camera.translations[3 * k];
  const float* q = &camera.rotations[4 * k];
  bool finite = std::isfinite(camera.times[k]);
  for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(p[i]);
  for (int i = 0; i < 4; ++i) finite = finite && std::isfinite(q[i]);
  const double frames = std::round(static_cast<double>(camera.times[k]) * camera.framesPerSecond.PerSecond());
  if (!finite || !(std::fabs(frames) < 1e15)) return work;
  work.finite = true;
  work.frame = static_cast<long long>(frames);
  const double len = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
  const double scale = len > 0.0 ? 1.0 / len : 1.0;
  work.angles = EulerCandidatesOf({q[0] * scale, q[1] * scale, q[2] * scale, q[3] * scale});
  return work;
}

/// The lines of keys first to first + count - 1, whose work holds the chosen angles.
std::string FormatLines(const scene::CameraAnimation& camera, std::size_t first, const KeyWork* work, std::size_t count,
                        const std::string& fovText) {
  // The longest line: a frame, three fixed floats (up to 47 characters each), four fixed
  // doubles (up to 316), tabs and the line feed.
  constexpr std::size_t kLongestLine = 24 + 3 * 48 + 3 * 320 + 8;
  std::string text;
  text.resize(count * kTypicalLineLength + kLongestLine + fovText.size());
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (text.size() - used < kLongestLine + fovText.size()) text.resize(text.size() * 2);
    char* out = text.data() + used;
    char* const end = text.data() + text.size();
    const float* p = &camera.translations[3 * (first + i)];
    const EulerDegrees& angles = work[i].angles.first;
    out = std::to_chars(out, end, work[i].frame).ptr;
    for (int c = 0; c < 3; ++c) {
      *out++ = '\t';
      out = AppendPosition(out, end, p[c]);
    }
    for (double a : {angles.x, angles.y, angles.z}) {
      *out++ = '\t';
      out = AppendFixedSix(out, end, a);
    }
    out = std::copy(fovText.begin(), fovText.end(), out);
    used = static_cast<std::size_t>(out - text.data());
  }
  text.resize(used);
  return text;
}

} // namespace

base::Result<std::vector<std::string>> ChanTextBlocks(const scene::CameraAnimation& camera) {
  const std::size_t n = camera.times.size();
  if (camera.translations.size() != 3 * n || camera.rotations.size() != 4 * n) {
    return Error{"camera '" + camera.name + "': its keys' times, positions and rotations do not match"};
  }
  if (!(camera.framesPerSecond.PerSecond() > 0)) {
    return Error{"camera '" + camera.name + "': " + camera.framesPerSecond.Text() + " frames per second is no rate"};
  }
  if (!std::isfinite(camera.yfov)) return Error{"camera '" + camera.name + "': its field of view is not finite"};
  // Written with six decimals, an angle within half a millionth of a degree of 0 or 180 reads back
  // as 0 or 180, which no reader takes (a wide aspect ratio makes a horizontal angle's vertical
  // one that small).
  const double degrees = camera.yfov * base::kDegreesPerRadian;
  if (!(degrees >= 0.0000005 && degrees < 179.9999995)) {
    return Error{"camera '" + camera.name + "': its vertical field of view of " + std::to_string(degrees) +
                 " degrees is not between 0 and 180 as a .chan file writes it (six decimals)"};
  }
  // The last column is the same on every line.
  char fovDegrees[400];
  const std::string fovText = "\t" + std::string(fovDegrees, AppendFixedSix(fovDegrees, fovDegrees + sizeof fovDegrees,
                                                                            degrees)) + "\n";

  std::vector<std::string> blocks;
  std::vector<KeyWork> work(std::min(n, kKeysPerPass));
  EulerDegrees previousAngles;
  long long previousFrame = std::numeric_limits<long long>::min();
  for (std::size_t first = 0; first < n; first += kKeysPerPass) {
    const std::size_t count = std::min(kKeysPerPass, n - first);
    const int keys = static_cast<int>(count);
    runtime::ForEachRange(keys, [&](int begin, int end) {
      for (int i = begin; i < end; ++i) work[static_cast<std::size_t>(i)] = Prepare(camera, first + static_cast<std::size_t>(i));
    }, kKeysPerRange);
    // In key order: the first fault is the one told, and each key's angles follow the last's.
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t k = first + i;
      KeyWork& key = work[i];
      if (!key.finite) {
        return Error{"camera '" + camera.name + "' key " + std::to_string(k + 1) + ": its time or transform is not finite"};
      }
      if (key.frame <= previousFrame) {
        return Error{"camera '" + camera.name + "' keys " + std::to_string(k) + " and " + std::to_string(k + 1) +
                     " fall on one frame (" + std::to_string(key.frame) + " at " + camera.framesPerSecond.Text() +
                     " fps); a .chan file has one line per frame"};
      }
      previousFrame = key.frame;
      previousAngles = NearestCandidate(key.angles, previousAngles);
      key.angles.first = previousAngles;
    }
    // One block per range, each range's lines made by its own thread.
    const int ranges = std::max(1, std::min(keys / kKeysPerRange, 8));
    const std::size_t before = blocks.size();
    blocks.resize(before + static_cast<std::size_t>(ranges));
    std::atomic<bool> outOfMemory{false};
    runtime::ForEachRange(ranges, [&](int begin, int end) {
      try {
        for (int r = begin; r < end; ++r) {
          const std::size_t from = count * static_cast<std::size_t>(r) / static_cast<std::size_t>(ranges);
          const std::size_t to = count * static_cast<std::size_t>(r + 1) / static_cast<std::size_t>(ranges);
          blocks[before + static_cast<std::size_t>(r)] = FormatLines(camera, first + from, &work[from], to - from, fovText);
        }
      } catch (const std::bad_alloc&) {
        outOfMemory = true; // thrown again on the calling thread, as without threads
      }
    }, 1);
    if (outOfMemory) throw std::bad_alloc();
  }
  return blocks;
}

base::Result<std::string> ChanText(const scene::CameraAnimation& camera) {
  auto blocks = ChanTextBlocks(camera);
  if (!blocks) return blocks.error();
  std::string text;
  std::size_t size = 0;
  for (const std::string& b : *blocks) size += b.size();
  text.reserve(size);
  for (const std::string& b : *blocks) text += b;
  return text;
}

} // namespace chan
