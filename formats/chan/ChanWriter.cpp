#include "formats/chan/ChanWriter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Angles.h"
#include "formats/chan/ChanEuler.h"
#include "formats/chan/FixedSix.h"
#include "runtime/scene/Ranges.h"
#include "runtime/scene/WorkerPool.h"

namespace chan {
namespace {

using base::Error;

/// Keys whose lines are made in one go. Three passes are under way at once (one prepared, one
/// chosen, one formatted; 56 bytes a key) and the text of two is held (one formatted, one
/// written; about 72), so what the writer holds stays near 20 MB however long the camera;
/// shorter passes would shorten the pipeline's start and end but wait on the pool more often.
constexpr std::size_t kKeysPerPass = std::size_t{1} << 16;
/// Keys a thread formats at least, so that a short camera stays on one thread.
constexpr int kKeysPerRange = 1 << 13;
/// Room for a line of usual values; longer ones grow the block.
constexpr std::size_t kTypicalLineLength = 80;

char* AppendPosition(char* out, char* end, float value) {
  return std::to_chars(out, end, value, std::chars_format::fixed).ptr;
}

/// Key k's frame, or false when its time or transform is not finite or its frame lies beyond
/// what a line holds.
bool FrameOf(const scene::CameraAnimation& camera, std::size_t k, long long& frame) {
  const float* p = &camera.translations[3 * k];
  const float* q = &camera.rotations[4 * k];
  bool finite = std::isfinite(camera.times[k]);
  for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(p[i]);
  for (int i = 0; i < 4; ++i) finite = finite && std::isfinite(q[i]);
  const double frames = std::round(static_cast<double>(camera.times[k]) * camera.framesPerSecond.PerSecond());
  if (!finite || !(std::fabs(frames) < 1e15)) return false;
  frame = static_cast<long long>(frames);
  return true;
}

/// The angles key k's rotation may be written as, which need no other key.
EulerCandidates Prepare(const scene::CameraAnimation& camera, std::size_t k) {
  const float* q = &camera.rotations[4 * k];
  const double len = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
  const double scale = len > 0.0 ? 1.0 / len : 1.0;
  return EulerCandidatesOf({q[0] * scale, q[1] * scale, q[2] * scale, q[3] * scale});
}

/// The lines of keys first to first + count - 1, whose candidates' first holds the angles chosen, in text
/// (whose room from an earlier pass is reused: its pages are already the process's).
void FormatLines(const scene::CameraAnimation& camera, std::size_t first, const EulerCandidates* angles, std::size_t count,
                 const std::string& fovText, std::string& text) {
  // The longest line: a frame, three fixed floats (up to 47 characters each), four fixed
  // doubles (up to 316), tabs and the line feed.
  constexpr std::size_t kLongestLine = 24 + 3 * 48 + 3 * 320 + 8;
  text.clear();
  text.resize(count * kTypicalLineLength + kLongestLine + fovText.size());
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (text.size() - used < kLongestLine + fovText.size()) text.resize(text.size() * 2);
    char* out = text.data() + used;
    char* const end = text.data() + text.size();
    const float* p = &camera.translations[3 * (first + i)];
    long long frame = 0;
    FrameOf(camera, first + i, frame); // true: the keys were checked
    out = std::to_chars(out, end, frame).ptr;
    for (int c = 0; c < 3; ++c) {
      *out++ = '\t';
      out = AppendPosition(out, end, p[c]);
    }
    const EulerDegrees& chosen = angles[i].first;
    for (double a : {chosen.x, chosen.y, chosen.z}) {
      *out++ = '\t';
      out = AppendFixedSix(out, end, a);
    }
    out = std::copy(fovText.begin(), fovText.end(), out);
    used = static_cast<std::size_t>(out - text.data());
  }
  text.resize(used);
}

/// The first fault of the camera's keys in key order, as the choice of angles would meet it: a key
/// whose time or transform is not finite, or one that falls on the frame of the key before or
/// earlier. Checked before any text is made, so that no writer is handed part of a camera it then
/// cannot finish (a pipe would keep it).
base::Status CheckKeys(const scene::CameraAnimation& camera) {
  const std::size_t n = camera.times.size();
  // Key k is at fault when it is not finite, or when it falls on or before the frame of key k - 1
  // and that key is finite (were it not, the fault would be that key's, an earlier one).
  const auto bad = [&](std::size_t k) {
    long long frame = 0, before = 0;
    if (!FrameOf(camera, k, frame)) return true;
    return k > 0 && FrameOf(camera, k - 1, before) && frame <= before;
  };
  const std::size_t k = runtime::FirstInRanges(n, bad, kKeysPerRange);
  if (k == n) return {};
  long long frame = 0;
  if (!FrameOf(camera, k, frame)) {
    return Error{"camera '" + camera.name + "' key " + std::to_string(k + 1) + ": its time or transform is not finite"};
  }
  return Error{"camera '" + camera.name + "' keys " + std::to_string(k) + " and " + std::to_string(k + 1) +
               " fall on one frame (" + std::to_string(frame) + " at " + camera.framesPerSecond.Text() +
               " fps); a .chan file has one line per frame"};
}

/// The camera's field of view in degrees, or why a .chan file cannot hold it.
base::Result<double> FieldOfViewDegrees(const scene::CameraAnimation& camera) {
  if (!std::isfinite(camera.yfov)) return Error{"camera '" + camera.name + "': its field of view is not finite"};
  // Written with six decimals, an angle within half a millionth of a degree of 0 or 180 reads back
  // as 0 or 180, which no reader takes (a wide aspect ratio makes a horizontal angle's vertical
  // one that small).
  const double degrees = camera.yfov * base::kDegreesPerRadian;
  if (!(degrees >= 0.0000005 && degrees < 179.9999995)) {
    return Error{"camera '" + camera.name + "': its vertical field of view of " + std::to_string(degrees) +
                 " degrees is not between 0 and 180 as a .chan file writes it (six decimals)"};
  }
  return degrees;
}

/// The passes of the text as a pipeline over the worker pool. Pass p goes through four stages:
/// prepared (in ranges), its angles chosen (key after key, after those of pass p - 1), formatted
/// (in ranges) and handed to the sink (after pass p - 1's text). Each step runs, as the jobs of
/// one pool run, the choice of a pass, the sink of the pass two before it, the formatting of the
/// pass between and the preparation of the pass after: no two depend on each other, so the two
/// sequential stages overlap each other and the ranges of the others. On a single processor the
/// jobs run in that order on the caller, which is an order the stages may run in without a
/// pipeline.
class Pipeline {
public:
  Pipeline(const scene::CameraAnimation& camera, std::string fovText, const ChanSink& sink)
      : camera(camera), fovText(std::move(fovText)), sink(sink), keys(camera.times.size()),
        passes((keys + kKeysPerPass - 1) / kKeysPerPass) {
    // Only as many as there are passes: a short camera holds one.
    for (std::size_t i = 0; i < std::min(passes, work.size()); ++i) work[i].resize(std::min(keys, kKeysPerPass));
  }

  bool Run() {
    for (std::size_t step = 0; step < passes + 3 && !stopped; ++step) Step(step);
    if (outOfMemory) throw std::bad_alloc(); // thrown on the calling thread, as without threads
    return !stopped;
  }

private:
  /// Step s chooses the angles of pass s - 1, hands on pass s - 3, formats pass s - 2 and
  /// prepares pass s, its jobs in that order (the pool starts them in order: the sequential ones
  /// first); a stage is absent where its pass is not one of the camera's.
  void Step(std::size_t step) {
    jobs.clear();
    const auto pass = [&](std::size_t lag) { return step >= lag && step - lag < passes ? step - lag : kNone; };
    const std::size_t choose = pass(1), hand = pass(3), format = pass(2), prepare = pass(0);
    if (choose != kNone) jobs.push_back({Kind::Choose, choose, 0});
    if (hand != kNone) jobs.push_back({Kind::Hand, hand, 0});
    if (format != kNone) {
      for (int r = 0, n = Ranges(format); r < n; ++r) jobs.push_back({Kind::Format, format, r});
    }
    if (prepare != kNone) {
      for (int r = 0, n = Ranges(prepare); r < n; ++r) jobs.push_back({Kind::Prepare, prepare, r});
    }
    if (jobs.empty()) return;
    runtime::WorkerPool::Shared().Run(static_cast<int>(jobs.size()), [](void* context, int index) {
      auto& self = *static_cast<Pipeline*>(context);
      try {
        self.Do(self.jobs[static_cast<std::size_t>(index)]);
      } catch (const std::bad_alloc&) {
        self.outOfMemory = true;
        self.stopped = true;
      }
    }, this);
  }

  enum class Kind { Choose, Hand, Format, Prepare };
  struct Job {
    Kind kind;
    std::size_t pass;
    int range;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t First(std::size_t pass) const { return pass * kKeysPerPass; }
  std::size_t Count(std::size_t pass) const { return std::min(kKeysPerPass, keys - First(pass)); }
  /// Ranges of a pass, each formatted (and prepared) by one job into a block of its own.
  int Ranges(std::size_t pass) const {
    return std::max(1, std::min(static_cast<int>(Count(pass)) / kKeysPerRange, kMostRanges));
  }
  std::size_t Bound(std::size_t pass, int range) const {
    return Count(pass) * static_cast<std::size_t>(range) / static_cast<std::size_t>(Ranges(pass));
  }

  void Do(const Job& job) {
    std::vector<EulerCandidates>& keyWork = work[job.pass % work.size()];
    const std::size_t first = First(job.pass);
    switch (job.kind) {
    case Kind::Prepare:
      for (std::size_t i = Bound(job.pass, job.range), end = Bound(job.pass, job.range + 1); i < end; ++i) {
        keyWork[i] = Prepare(camera, first + i);
      }
      break;
    case Kind::Choose:
      // Each key's angles follow the last's, across passes.
      previousAngles = ChooseInOrder(keyWork.data(), Count(job.pass), previousAngles);
      break;
    case Kind::Format: {
      const std::size_t from = Bound(job.pass, job.range);
      FormatLines(camera, first + from, &keyWork[from], Bound(job.pass, job.range + 1) - from, fovText,
                  blocks[job.pass % blocks.size()][static_cast<std::size_t>(job.range)]);
      break;
    }
    case Kind::Hand:
      for (int r = 0, n = Ranges(job.pass); r < n && !stopped; ++r) {
        if (!sink(blocks[job.pass % blocks.size()][static_cast<std::size_t>(r)])) stopped = true;
      }
      break;
    }
  }

  static constexpr int kMostRanges = 8;

  const scene::CameraAnimation& camera;
  const std::string fovText;
  const ChanSink& sink;
  const std::size_t keys;
  const std::size_t passes;
  /// The work of the passes being prepared, chosen and formatted, by pass number modulo 3.
  std::array<std::vector<EulerCandidates>, 3> work;
  /// The text of the passes being formatted and handed on, by pass number modulo 2.
  std::array<std::array<std::string, kMostRanges>, 2> blocks;
  std::vector<Job> jobs;
  EulerDegrees previousAngles;
  /// Set by the sink's refusal or a failed allocation; no later step runs. Only the job handing
  /// text on reads it within a step.
  std::atomic<bool> stopped{false};
  std::atomic<bool> outOfMemory{false};
};

} // namespace

base::Status CheckWritable(const scene::CameraAnimation& camera) {
  const std::size_t n = camera.times.size();
  if (camera.translations.size() != 3 * n || camera.rotations.size() != 4 * n) {
    return Error{"camera '" + camera.name + "': its keys' times, positions and rotations do not match"};
  }
  if (!(camera.framesPerSecond.PerSecond() > 0)) {
    return Error{"camera '" + camera.name + "': " + camera.framesPerSecond.Text() + " frames per second is no rate"};
  }
  auto degrees = FieldOfViewDegrees(camera);
  if (!degrees) return degrees.error();
  return CheckKeys(camera);
}

bool WriteChanText(const scene::CameraAnimation& camera, const ChanSink& sink) {
  const double degrees = *FieldOfViewDegrees(camera);
  // The last column is the same on every line.
  char fovDegrees[400];
  std::string fovText = "\t" + std::string(fovDegrees, AppendFixedSix(fovDegrees, fovDegrees + sizeof fovDegrees,
                                                                      degrees)) + "\n";
  return Pipeline(camera, std::move(fovText), sink).Run();
}

base::Result<std::string> ChanText(const scene::CameraAnimation& camera) {
  if (auto checked = CheckWritable(camera); !checked.ok()) return checked.error();
  std::string text;
  WriteChanText(camera, [&](std::string_view block) {
    text += block;
    return true;
  });
  return text;
}

} // namespace chan
