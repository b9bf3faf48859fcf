/*
 * Runs tables of values through the three step functions, which answer with 1, 2 or 5 times a
 * power of ten, and through FormatOnStep, which writes a value with the decimals its step calls
 * for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plot/NiceNumber.h"

namespace {

TEST(NiceNumber, RoundStepsAroundAValue) {
  const struct {
    double rough, atLeast, atMost, near;
  } cases[] = {
      {0.83, 1.0, 0.5, 1.0},   {1.0, 1.0, 1.0, 1.0},      {1.01, 2.0, 1.0, 1.0},  {3.0, 5.0, 2.0, 2.0},
      {3.3, 5.0, 2.0, 5.0},    {7.0, 10.0, 5.0, 5.0},     {0.2, 0.2, 0.2, 0.2},   {0.021, 0.05, 0.02, 0.02},
      {25.0, 50.0, 20.0, 20.0}, {1234.0, 2000.0, 1000.0, 1000.0},
  };
  // Near does not go by plain distance: 3.3 is 1.3 from 2 and 1.7 from 5 but gives 5, while 3.0
  // gives 2.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(plot::RoundStepAtLeast(c.rough), c.atLeast) << c.rough;
    EXPECT_DOUBLE_EQ(plot::RoundStepAtMost(c.rough), c.atMost) << c.rough;
    EXPECT_DOUBLE_EQ(plot::RoundStepNear(c.rough), c.near) << c.rough;
  }
  // Zero, negative and non-finite input falls back to a step of 1.
  for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) EXPECT_EQ(plot::RoundStepAtLeast(bad), 1.0);
}

TEST(NiceNumber, LabelsCarryTheDecimalsOfTheirStep) {
  const struct {
    double value, step;
    const char* text;
  } cases[] = {
      {20.0, 10.0, "20"},     {0.25, 0.05, "0.25"},    {1.5, 0.5, "1.5"},       {1e6, 2e5, "1000000"},
      {-0.0001, 0.1, "0.0"},  {-40.0, 20.0, "-40"},    {3.0, 0.0, "3"},
      // Terrains at float's limits: a power of ten, not 39 digits or nine zeros.
      {4e37, 1e37, "4e37"},   {2.5e37, 5e36, "2.5e37"}, {-1e10, 5e9, "-1.0e10"},   {0.0, 2e37, "0"},
      {3e-7, 1e-7, "3e-7"},   {1.5e-30, 5e-31, "1.5e-30"}, {999999999.0, 1.0, "999999999"},
  };
  // 0.25 on a step of 0.05 needs two decimals. A value that rounds to zero loses its minus sign,
  // as -0.0001 on 0.1 does.
  for (const auto& c : cases) EXPECT_EQ(plot::FormatOnStep(c.value, c.step), c.text) << c.value << " on " << c.step;
}

} // namespace
