// Frame rates: the rates the host keeps, how users write them, and the conformed time of the
// rates that are not whole (29.97), which puts frame k of the file on frame k of the host.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "scene/FrameRate.h"

namespace {

using scene::FrameRate;

TEST(FrameRate, UsersWriteRatesAsWholeNumbersDecimalsOrFractions) {
  const std::pair<const char*, std::optional<FrameRate>> cases[] = {
      {"24", FrameRate(24)},
      {"30", FrameRate(30)},
      {"4800", FrameRate(4800)},
      {"24.0", FrameRate(24)},
      {"60/2", FrameRate(30)},
      {"29.97", FrameRate(30000, 1001)},
      {"29.970", FrameRate(30000, 1001)},
      {"30000/1001", FrameRate(30000, 1001)},
      {"60000/2002", FrameRate(30000, 1001)},
      {"23.976", FrameRate(24000, 1001)},
      {"23.98", FrameRate(24000, 1001)},
      {"59.94", FrameRate(60000, 1001)},
      {"119.88", FrameRate(120000, 1001)},
      // Not rates the host keeps: no whole ticks a frame, or no N*1000/1001 it conforms.
      {"7", std::nullopt},
      {"29", std::nullopt},
      {"29.9", std::nullopt},
      {"25000/1001", std::nullopt},
      {"0", std::nullopt},
      {"-24", std::nullopt},
      {"9600", std::nullopt},
      {"1e99", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"24fps", std::nullopt},
      {"/1001", std::nullopt},
      {"30000/0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(scene::ParseFrameRate(text), want) << text;
}

TEST(FrameRate, TextIsHowPeopleWriteTheRate) {
  EXPECT_EQ(FrameRate(24).Text(), "24");
  EXPECT_EQ(FrameRate(30000, 1001).Text(), "29.97");
  EXPECT_EQ(FrameRate(24000, 1001).Text(), "23.976");
  EXPECT_EQ(FrameRate(60000, 1001).Text(), "59.94");
  // Every accepted rate reads back from its text as itself.
  for (int fps = 1; fps <= 4800; ++fps) {
    for (const FrameRate rate : {FrameRate(fps), FrameRate(fps * 1000, 1001)}) {
      if (scene::IsValidRate(rate)) {
        EXPECT_EQ(scene::ParseFrameRate(rate.Text()), rate) << rate.Text();
      }
    }
  }
  EXPECT_NE(scene::AcceptedRates().find("29.97 (30000/1001)"), std::string::npos);
}

TEST(FrameRate, ConformedRatesRunTheHostAtTheWholeRateBeside) {
  const FrameRate ntsc(30000, 1001);
  EXPECT_EQ(ntsc.HostRate(), 30);
  EXPECT_EQ(ntsc.TicksPerFrame(), 160);
  EXPECT_EQ(FrameRate(24000, 1001).HostRate(), 24);
  EXPECT_EQ(FrameRate(60000, 1001).HostRate(), 60);
  // Frame k of the file is frame k of the host, both ways, for every frame of a long flight.
  for (long long k : {0LL, 1LL, 2LL, 1000LL, 123457LL, 13421771LL}) {
    const double seconds = static_cast<double>(k) * 1001.0 / 30000.0;
    EXPECT_NEAR(ntsc.SecondsAtTick(static_cast<double>(k * 160)), seconds, 1e-9 * (1.0 + seconds)) << k;
    EXPECT_NEAR(ntsc.TicksAtSecond(seconds), static_cast<double>(k * 160), 1e-6) << k;
    auto tick = scene::SecondsToTicks(static_cast<float>(seconds), ntsc);
    if (k * 160 < 2147483647LL - 160) {
      ASSERT_TRUE(tick.ok()) << k;
      // A float time holds about 7 digits: an hour in, frames are still told apart.
      if (seconds < 3600.0) {
        EXPECT_EQ(*tick, k * 160) << k;
      }
    }
  }
  // A whole rate keeps the host's own time: ticks / 4800.
  EXPECT_EQ(FrameRate(24).SecondsAtTick(4800.0), 1.0);
  EXPECT_EQ(FrameRate(25).TicksAtSecond(0.5), 2400.0);
}

TEST(FrameRate, DetectionFindsFilmAndVideoRatesAfterTheWholeOnes) {
  const auto times = [](double fps, int frames) {
    std::vector<float> t;
    for (int k = 0; k < frames; ++k) t.push_back(static_cast<float>(k / fps));
    return t;
  };
  const std::pair<std::vector<float>, FrameRate> cases[] = {
      {times(24.0, 50), FrameRate(24)},
      {times(30000.0 / 1001, 300), FrameRate(30000, 1001)},
      {times(24000.0 / 1001, 300), FrameRate(24000, 1001)},
      {times(60000.0 / 1001, 300), FrameRate(60000, 1001)},
      // Every other frame of 59.94 is 29.97: the first rate that fits wins.
      {[&] {
         std::vector<float> t;
         for (int k = 0; k < 300; k += 2) t.push_back(static_cast<float>(k * 1001.0 / 60000));
         return t;
       }(),
       FrameRate(30000, 1001)},
      // A single key at 0 fits every rate and keeps the first, a whole one.
      {{0.0f}, FrameRate(24)},
  };
  for (const auto& [list, want] : cases) {
    const std::vector<std::span<const float>> lists{list};
    EXPECT_EQ(scene::ChooseRate(lists), want) << list.size() << " keys, want " << want;
  }
}

} // namespace
