#pragma once
// The frame of an assimp scene's world: the axes and unit its file states (FBX) or assimp's own
// (Collada), and a root node that only turns and scales that world folded into it.
#include <assimp/scene.h>

#include <array>
#include <optional>

#include "base/Result.h"
#include "host/geometry/Point3.h"
#include "scene/Axes.h"

namespace assimp::reader {

struct ReadContext;

/// From assimp's world (below its root node) to the host's: axes, then a uniform scale to metres,
/// then an offset in host metres. Applied to root nodes only: below them the frames stay the
/// file's.
struct WorldChange {
  scene::WorldAxes axes;
  double scale = 1.0;
  std::array<double, 3> offset{0, 0, 0};

  /// A point of assimp's world in host metres.
  Point3 Point(const aiVector3D& v) const;
};

/// A transform that only permutes and scales the axes uniformly (and moves them), as assimp's
/// Collada root turns Z-up files into its Y-up world.
struct AxisChange {
  std::array<int, 3> from{};
  std::array<int, 3> sign{};
  double scale = 1.0;
  aiVector3D translation;
};

/// An FBX file's world as its GlobalSettings state it (assimp keeps them as metadata). Errors: axes
/// that are not a right-handed frame, a unit that is not a length.
base::Result<WorldChange> FbxWorld(const aiScene& s);

/// m as an axis change, when it is one (a mirror included).
std::optional<AxisChange> AsAxisChange(const aiMatrix4x4& m);

/// world after root: the root's change applied first. Nothing when the two make a mirror.
std::optional<WorldChange> Compose(const WorldChange& world, const AxisChange& root);

/// Sets context.world from the file, folding in a root node that holds nothing but an axis change
/// (context.rootFolded). Needs the channels found.
base::Status FindWorld(ReadContext& context);

} // namespace assimp::reader
