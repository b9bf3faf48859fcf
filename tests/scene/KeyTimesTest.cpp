// Key times in seconds to ticks: which frame rate a scene gets, one conversion per shared list,
// and the animation range.
#include <gtest/gtest.h>

#include <optional>

#include "scene/KeyTimes.h"

namespace {

using scene::KeyTimeLists;
using scene::SceneDescription;

/// A scene of two tracks sharing one list of times and a third with its own.
SceneDescription TwoLists(KeyTimeLists& seconds, std::initializer_list<float> shared, std::initializer_list<float> own) {
  SceneDescription d;
  for (const char* origin : {"a", "b", "c"}) {
    scene::Track t;
    t.origin = origin;
    d.tracks.push_back(std::move(t));
  }
  seconds.lists = {scene::KeyFloats(shared), scene::KeyFloats(own)};
  // Tracks a and b both use list 0 and c uses list 1; ofTrack holds one index per track, in the
  // order of d.tracks.
  seconds.ofTrack = {0, 0, 1};
  return d;
}

struct RateCase {
  const char* name;
  std::optional<int> requested, fileRate;
  int expected;
};

class KeyTimesRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(KeyTimesRate, IsRequestedElseTheFilesElseChosenFromTheKeys) {
  KeyTimeLists seconds;
  SceneDescription d = TwoLists(seconds, {0.0f, 0.04f, 0.08f}, {1.0f});  // on 25 fps frames
  ASSERT_TRUE(scene::ApplyKeyTimes(d, seconds, GetParam().requested, GetParam().fileRate).ok());
  EXPECT_EQ(d.framesPerSecond, GetParam().expected);
}

// The rate 7 in FilesNotKept is not one the host keeps, so the choice falls through to the keys:
// 0.04 and 0.08 s are frames 1 and 2 at 25 fps, but 0.96 and 1.92 at 24.
INSTANTIATE_TEST_SUITE_P(Table, KeyTimesRate,
                         ::testing::Values(RateCase{"Requested", 60, 24, 60}, RateCase{"Files", std::nullopt, 24, 24},
                                           RateCase{"FilesNotKept", std::nullopt, 7, 25},
                                           RateCase{"Chosen", std::nullopt, std::nullopt, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyTimes, SharedListsGiveEveryTrackItsTicksAndTheRangeRoundsOutToFrames) {
  KeyTimeLists seconds;
  SceneDescription d = TwoLists(seconds, {1.0f / 24, 0.5f}, {0.51f});
  ASSERT_TRUE(scene::ApplyKeyTimes(d, seconds, std::nullopt, 24).ok());
  // At 24 fps a frame is 4800 / 24 = 200 ticks, so 1/24 s gives 200 and 0.5 s gives 2400. The key
  // at 0.51 s becomes 2448: keys between frames are not snapped.
  EXPECT_EQ(d.tracks[0].ticks, (std::vector<TimeValue>{200, 2400}));
  EXPECT_EQ(d.tracks[1].ticks, d.tracks[0].ticks);
  EXPECT_EQ(d.tracks[2].ticks, (std::vector<TimeValue>{2448}));
  EXPECT_EQ(d.animationRange.Start(), 200);
  // The last key, 2448, lies between frames at 2400 and 2600, so the end moves up to 2600. The
  // start is already on a frame and stays.
  EXPECT_EQ(d.animationRange.End(), 2600);
  // The conversion uses up the lists, so a second call needs them filled again.
  EXPECT_TRUE(seconds.lists.empty());
}

TEST(KeyTimes, WithoutKeysTheRangeIsFramesZeroTo100) {
  KeyTimeLists seconds;
  SceneDescription d;
  ASSERT_TRUE(scene::ApplyKeyTimes(d, seconds, std::nullopt).ok());
  EXPECT_EQ(d.framesPerSecond, 30);
  EXPECT_EQ(d.animationRange.Start(), 0);
  EXPECT_EQ(d.animationRange.End(), 100 * 160);
}

TEST(KeyTimes, ARateTheHostDoesNotKeepAndATimeBeyondItsRangeAreErrors) {
  KeyTimeLists seconds;
  // At 4800 ticks a second, 1e9 s would be 4.8e12 ticks, far more than 32 bits hold.
  SceneDescription d = TwoLists(seconds, {0.0f}, {1e9f});
  auto beyond = scene::ApplyKeyTimes(d, seconds, std::nullopt, 24);
  ASSERT_FALSE(beyond.ok());
  // A search from position 0 backwards can match only at the start, so the message must open with
  // the origin of the track that owns the list.
  EXPECT_EQ(beyond.error().message.rfind("c: key time", 0), 0u) << beyond.error();
  EXPECT_FALSE(scene::CheckRequestedRate(7).ok());
  EXPECT_TRUE(scene::CheckRequestedRate(std::nullopt).ok());
}

} // namespace
