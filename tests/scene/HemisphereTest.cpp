// Sampled rotations made unit and kept in one hemisphere: in ranges, the same floats as the
// plain pass in order that each key's sign follows from the key before it as written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "scene/Hemisphere.h"

namespace scene {
namespace {

/// The pass in order, one key after the other.
void InOrder(std::vector<float>& rotations, std::size_t n) {
  float previous[4] = {0, 0, 0, 1};
  for (std::size_t k = 0; k < n; ++k) {
    float* q = &rotations[4 * k];
    const double len = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
    const double dot = double(q[0]) * previous[0] + double(q[1]) * previous[1] + double(q[2]) * previous[2] + double(q[3]) * previous[3];
    const double scale = (dot < 0.0 ? -1.0 : 1.0) / (len > 0.0 ? len : 1.0);
    for (int i = 0; i < 4; ++i) previous[i] = q[i] = static_cast<float>(q[i] * scale);
  }
}

// Long enough for several ranges on the worker threads. Random turns and their negations, with
// keys at right angles to the one before (a dot of zero, of either sign's zero components), zero
// and NaN quaternions, and lengths far from 1, so that signs flip often and at the ranges' ends.
TEST(Hemisphere, RangesGiveTheFloatsOfThePassInOrder) {
  constexpr std::size_t n = 300'001;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> component(-2.0f, 2.0f);
  std::vector<float> rotations(4 * n);
  for (std::size_t k = 0; k < n; ++k) {
    float* q = &rotations[4 * k];
    switch (random() % 8) {
    case 0: // at right angles to a unit x turn before it
      q[0] = k % 2 ? 0.0f : -0.0f, q[1] = 1.0f, q[2] = -0.0f, q[3] = 0.0f;
      break;
    case 1:
      q[0] = q[1] = q[2] = q[3] = 0.0f;
      break;
    case 2:
      q[0] = std::numeric_limits<float>::quiet_NaN(), q[1] = q[2] = 0.0f, q[3] = 1.0f;
      break;
    case 3:
      q[0] = 1.0f, q[1] = q[2] = q[3] = 0.0f;
      break;
    default:
      for (int i = 0; i < 4; ++i) q[i] = component(random);
    }
  }
  std::vector<float> expected = rotations;
  InOrder(expected, n);
  KeepOneHemisphere(rotations, n);
  ASSERT_EQ(std::memcmp(rotations.data(), expected.data(), rotations.size() * sizeof(float)), 0);
}

} // namespace
} // namespace scene
