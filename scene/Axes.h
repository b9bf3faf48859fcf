#pragma once
// The one table of world frames: how each file format's world axes turn into the host's (Z-up,
// right-handed). Only the world changes: a node's local frame stays as the file has it, so a
// conversion applies to the transforms of root nodes alone. A camera's own frame is the host's
// (looking along local -Z, local +Y up); a format whose cameras look elsewhere turns them in its
// reader.
#include <array>
#include <optional>

#include "host/geometry/Point3.h"
#include "host/geometry/Quat.h"

namespace scene {

/// A change of world frame that is a proper rotation taking axes onto axes: host axis i is file
/// axis `from[i]`, times `sign[i]`. Points change exactly (no rounding); rotations through the
/// quaternion of the change, in double precision.
struct WorldAxes {
  std::array<int, 3> from{0, 1, 2};
  std::array<int, 3> sign{1, 1, 1};
  /// hostFromFile as a Hamilton quaternion (x, y, z, w), so that a file rotation q becomes
  /// hostFromFile * q.
  std::array<double, 4> rotation{0, 0, 0, 1};

  /// A file world point or direction (x, y, z) in host axes.
  Point3 PointToHost(float x, float y, float z) const;
  /// A host world point or direction in the file's axes.
  void PointFromHost(const Point3& p, float out[3]) const;
  /// A root node's file rotation (x, y, z, w) as the host rotation.
  Quat RotationToHost(float x, float y, float z, float w) const;
  /// A host world rotation in the file's frame (x, y, z, w): the inverse of RotationToHost.
  void RotationFromHost(const Quat& q, float out[4]) const;
};

/// The world frames the formats use. Y-up: a file point (x, y, z) is the host point (x, -z, y),
/// +90 degrees about X.
inline constexpr WorldAxes kYUp{{0, 2, 1}, {1, -1, 1}, {0.70710678118654752440, 0, 0, 0.70710678118654752440}};
inline constexpr WorldAxes kZUp{};

/// The change that makes host axis i the file's axis from[i] times sign[i] (0 x, 1 y, 2 z; signs
/// +1 or -1), for files that state their axes (FBX). Nothing when `from` is not a permutation or
/// the change would mirror the world.
std::optional<WorldAxes> AxesFromPermutation(std::array<int, 3> from, std::array<int, 3> sign);

} // namespace scene
