#include "scene/Hemisphere.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/scene/Ranges.h"

namespace scene {
namespace {

/// Keys of one block: each block's first key needs the one before it normalized, which is made
/// before any block is written.
constexpr std::size_t kBlockKeys = std::size_t{1} << 15;

/// 1 / the length of q (in double), 1 for a zero quaternion.
double InverseLength(const float* q) {
  const double len = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
  return 1.0 / (len > 0.0 ? len : 1.0);
}

double Dot(const float* q, const float* previous) {
  return double(q[0]) * previous[0] + double(q[1]) * previous[1] + double(q[2]) * previous[2] + double(q[3]) * previous[3];
}

} // namespace

// In order, key k is written as float(q[i] * (sign / length)), the sign -1 where
// Dot(q, written k-1) < 0. Negating a factor negates a product and a float's rounding exactly, so
// written k = s[k] * unit k, with unit k = float(q[i] * (1 / length)) and s[k] = +-1. A sum of
// negated products is the negated sum except that a zero may change its sign, which no test
// "< 0" sees; so Dot(q, written k-1) < 0 exactly when s[k-1] * Dot(q, unit k-1) < 0. The units
// and these dots need no other key's sign: they are made in ranges, and only the signs run in
// order, a byte a key.
void KeepOneHemisphere(std::vector<float>& rotations, std::size_t n) {
  const std::size_t blocks = (n + kBlockKeys - 1) / kBlockKeys;
  // The unit of the key before each block, before any block overwrites it.
  std::vector<float> before(4 * blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    float* unit = &before[4 * b];
    if (b == 0) {
      unit[0] = unit[1] = unit[2] = 0.0f;
      unit[3] = 1.0f;
      continue;
    }
    const float* q = &rotations[4 * (b * kBlockKeys - 1)];
    const double inverse = InverseLength(q);
    for (int i = 0; i < 4; ++i) unit[i] = static_cast<float>(q[i] * inverse);
  }
  // -1, 0 or 1: the sign of Dot(q, unit k-1), 0 for a zero or NaN.
  std::vector<std::int8_t> sign(n);
  runtime::ForEachRange(static_cast<int>(blocks), [&](int first, int last) {
    for (std::size_t b = static_cast<std::size_t>(first); b < static_cast<std::size_t>(last); ++b) {
      float previous[4];
      std::copy_n(&before[4 * b], 4, previous);
      for (std::size_t k = b * kBlockKeys; k < std::min(n, (b + 1) * kBlockKeys); ++k) {
        float* q = &rotations[4 * k];
        const double dot = Dot(q, previous);
        sign[k] = static_cast<std::int8_t>(dot < 0.0 ? -1 : dot > 0.0 ? 1 : 0);
        const double inverse = InverseLength(q);
        for (int i = 0; i < 4; ++i) previous[i] = q[i] = static_cast<float>(q[i] * inverse);
      }
    }
  }, 1);
  std::int8_t s = 1;
  for (std::size_t k = 0; k < n; ++k) {
    s = (s > 0 ? sign[k] < 0 : sign[k] > 0) ? std::int8_t{-1} : std::int8_t{1};
    sign[k] = s;
  }
  runtime::ForEachRange(static_cast<int>(blocks), [&](int first, int last) {
    for (std::size_t k = static_cast<std::size_t>(first) * kBlockKeys; k < std::min(n, static_cast<std::size_t>(last) * kBlockKeys); ++k) {
      if (sign[k] < 0) {
        for (int i = 0; i < 4; ++i) rotations[4 * k + static_cast<std::size_t>(i)] = -rotations[4 * k + static_cast<std::size_t>(i)];
      }
    }
  }, 1);
}

} // namespace scene
