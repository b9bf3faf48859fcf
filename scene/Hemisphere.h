#pragma once
// Sampled rotations made unit and kept in one hemisphere, so that a reader's LINEAR
// interpolation takes the short way from each key to the next.
#include <cstddef>
#include <vector>

namespace scene {

/// rotations holds n quaternions (x, y, z, w). Each is scaled to unit length (in double; one of
/// length 0 is left as it is) and negated where its dot with the one before it, as already
/// written, is negative; the first is compared with the identity. A long table is taken in ranges
/// on the worker threads: the same floats as one pass in order.
void KeepOneHemisphere(std::vector<float>& rotations, std::size_t n);

} // namespace scene
