#pragma once
// The one table of world frames: how each file format's world axes turn into the host's (Z-up,
// right-handed). Only the world changes: a node's local frame stays as the file has it, so a
// conversion applies to the transforms of root nodes alone. A camera's own frame is the host's
// (looking along local -Z, local +Y up); a format whose cameras look elsewhere turns them in its
// reader. Files that state their own axes and unit, or whose root transform only turns and scales
// the world, get a WorldFrame: the stated change composed here, once for every reader.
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
/// +1 or -1), for files that state their axes. Nothing when `from` is not a permutation or
/// the change would mirror the world.
std::optional<WorldAxes> AxesFromPermutation(std::array<int, 3> from, std::array<int, 3> sign);

/// A world change with a unit, for files that state their axes and unit or whose root transform
/// turns and scales the world: host = axes(p) * scale + offset. Applied to root nodes only.
struct WorldFrame {
  WorldAxes axes;
  double scale = 1.0;                     ///< host metres per file unit
  std::array<double, 3> offset{0, 0, 0};  ///< in host metres

  /// A file world point in host metres, rounded once to single precision.
  Point3 PointToHost(float x, float y, float z) const;
};

/// A transform that takes axes onto axes (a mirror allowed), scales them uniformly and moves them:
/// axis i of its result is `sign[i]` times input axis `from[i]`, times scale, plus translation.
struct AxisMap {
  std::array<int, 3> from{0, 1, 2};
  std::array<int, 3> sign{1, 1, 1};
  double scale = 1.0;
  std::array<float, 3> translation{0, 0, 0};
};

/// The column-vector transform with linear part `rows` (row i gives result axis i) and translation
/// t as an axis map, when it is one: each row has one term, the others within 1e-6 of it, and the
/// terms agree in size within 1e-6. Nothing for a shear, a non-uniform scale, a zero or a
/// non-finite term.
std::optional<AxisMap> AxisMapOf(const float (&rows)[3][3], const std::array<float, 3>& t);

/// world after inner: inner applied first, as a root transform below a file's stated world.
/// Nothing when the two together mirror the world.
std::optional<WorldFrame> Compose(const WorldFrame& world, const AxisMap& inner);

} // namespace scene
