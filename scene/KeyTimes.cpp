/*
 * Turns key times in seconds into host ticks for a whole scene. The frame rate is settled first,
 * because each tick depends on it; then the tracks are walked in order, converting each shared
 * list once and widening one running first and last tick. Those two become the animation range at
 * the end. After an Error the scene may hold the new rate and the ticks of earlier tracks.
 */
#include "scene/KeyTimes.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>

#include "runtime/scene/Ranges.h"
#include "scene/FrameRate.h"

namespace scene {

Status CheckRequestedRate(std::optional<FrameRate> fps) {
  if (fps && !IsValidRate(*fps)) {
    return Error{fps->Text() +
                 " frames per second is not a rate the host keeps (4800 ticks a second must divide into whole frames)"};
  }
  return {};
}

Status ApplyKeyTimes(SceneDescription& scene, KeyTimeLists& seconds, std::optional<FrameRate> requested,
                     std::optional<FrameRate> fileRate) {
  if (Status s = CheckRequestedRate(requested); !s) return s;
  if (requested) {
    scene.framesPerSecond = *requested;
  } else if (fileRate && IsValidRate(*fileRate)) {
    // A file rate the host can't keep is no error: it falls through to the choice made from the
    // key times.
    scene.framesPerSecond = *fileRate;
  } else {
    std::vector<std::span<const float>> lists(seconds.lists.begin(), seconds.lists.end());
    scene.framesPerSecond = ChooseRate(lists);
  }
  const int tpf = scene.framesPerSecond.TicksPerFrame();

  // Each list's ticks are worked out for the first track that uses it (so a time out of range is
  // reported with that track's name), copied to the others and handed to the last.
  std::vector<std::vector<TimeValue>> ticksOfList(seconds.lists.size());
  std::vector<bool> converted(seconds.lists.size(), false);
  std::vector<std::size_t> usersLeft(seconds.lists.size(), 0);
  // Counting users up front shows below which track is a list's last, so its ticks can be moved
  // instead of copied.
  for (std::size_t list : seconds.ofTrack) ++usersLeft[list];
  // Starting inside out leaves first > last when no track has a key, which selects the default
  // range.
  TimeValue first = std::numeric_limits<TimeValue>::max(), last = std::numeric_limits<TimeValue>::min();
  for (std::size_t t = 0; t < scene.tracks.size(); ++t) {
    Track& track = scene.tracks[t];
    const std::size_t list = seconds.ofTrack[t];
    std::vector<TimeValue>& ticks = ticksOfList[list];
    if (!converted[list]) {
      const KeyFloats& times = seconds.lists[list];
      ticks.reserve(times.size());
      runtime::PrefaultInRanges(ticks.data(), ticks.capacity() * sizeof(TimeValue));
      ticks.resize(times.size());
      // Over ranges on the worker threads; the message is made again for the first key refused.
      const std::size_t refused = runtime::FirstInRanges(times.size(), [&](std::size_t k) {
        if (!base::FitsTicks(TicksOf(times[k], scene.framesPerSecond), tpf)) return true;
        // Each k writes only its own element, so the ranges need no lock.
        ticks[k] = static_cast<TimeValue>(TicksOf(times[k], scene.framesPerSecond));
        return false;
      });
      if (refused < times.size()) {
        // SecondsToTicks repeats the same FitsTicks test, so an error is sure to be there.
        return Error{track.origin + ": " + SecondsToTicks(times[refused], scene.framesPerSecond).error().message};
      }
      converted[list] = true;
      KeyFloats().swap(seconds.lists[list]);
    }
    track.ticks = --usersLeft[list] > 0 ? ticks : std::move(ticks);
    if (!track.ticks.empty()) {
      first = std::min(first, track.ticks.front());
      last = std::max(last, track.ticks.back());
    }
  }
  seconds = {};
  // With 160 ticks a frame, keys from 100 to 330 give the range 0 to 480.
  scene.animationRange = first <= last ? RoundOutToFrames(first, last, tpf) : Interval(base::kDefaultFirstFrame * tpf, base::kDefaultLastFrame * tpf);
  return {};
}

} // namespace scene
