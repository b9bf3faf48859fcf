// The one check that frames or ticks fit the host's 32-bit time, at both of its ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "base/Time.h"

namespace {

TEST(FramesFitTicks, TheLastAndFirstHeldFramesFitAndTheNextDoNot) {
  for (const std::int64_t tpf : {1, 160, 4800}) {
    const std::int64_t last = INT32_MAX / tpf, first = INT32_MIN / tpf;
    EXPECT_LE(last * tpf, INT32_MAX);
    EXPECT_GE(first * tpf, INT32_MIN);
    EXPECT_TRUE(base::FramesFitTicks(first, last, tpf)) << tpf;
    EXPECT_FALSE(base::FramesFitTicks(0, last + 1, tpf)) << tpf;
    EXPECT_FALSE(base::FramesFitTicks(first - 1, 0, tpf)) << tpf;
  }
  // No product is formed: frame numbers far past any tick range are refused, not wrapped.
  EXPECT_FALSE(base::FramesFitTicks(0, INT64_MAX, 160));
  EXPECT_FALSE(base::FramesFitTicks(INT64_MIN, 0, 160));
}

TEST(FitsTicks, KeepsTheRoomAskedForAtBothEndsAndRefusesNaN) {
  EXPECT_TRUE(base::FitsTicks(INT32_MAX));
  EXPECT_TRUE(base::FitsTicks(INT32_MIN));
  EXPECT_FALSE(base::FitsTicks(static_cast<double>(INT32_MAX) + 1));
  EXPECT_FALSE(base::FitsTicks(static_cast<double>(INT32_MIN) - 1));
  EXPECT_TRUE(base::FitsTicks(INT32_MAX - 160.0, 160));
  EXPECT_FALSE(base::FitsTicks(INT32_MAX - 159.0, 160));
  EXPECT_TRUE(base::FitsTicks(INT32_MIN + 160.0, 160));
  EXPECT_FALSE(base::FitsTicks(INT32_MIN + 159.0, 160));
  EXPECT_FALSE(base::FitsTicks(std::nan("")));
}

} // namespace
