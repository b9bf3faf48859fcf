/*
 * Works out how points of an assimp scene's world map to the host's. FindWorld drives it: it takes
 * the starting frame from FbxWorld for FBX or a fixed one for Collada, then has AsAxisChange test
 * the root node's matrix and Compose merge a matching one into that frame. A root that does not
 * qualify leaves the frame as it was and context.rootFolded untouched, which is no error; the
 * errors come from FBX settings alone.
 */
#include "formats/assimp/WorldFrame.h"

#include <cmath>
#include <string>

#include "formats/assimp/ReadContext.h"

namespace assimp::reader {

using base::Error;
using base::Result;
using base::Status;

// The offset is already in host metres, so it is added after the scaling. The sums run in double
// and are narrowed to float once, at the end.
Point3 WorldChange::Point(const aiVector3D& v) const {
  const Point3 p = axes.PointToHost(v.x, v.y, v.z);
  return {static_cast<float>(p.x * scale + offset[0]), static_cast<float>(p.y * scale + offset[1]),
          static_cast<float>(p.z * scale + offset[2])};
}

// host = (p.coord, -p.front, p.up) * UnitScaleFactor / 100, the unit factor being centimetres per
// file unit. Files without the settings get FBX's defaults (Y up, front +Z, centimetres).
Result<WorldChange> FbxWorld(const aiScene& s) {
  // Get leaves its argument alone when a key is missing, so these starting values are the defaults
  // that survive.
  int up = 1, upSign = 1, front = 2, frontSign = 1, coord = 0, coordSign = 1;
  double unit = 1.0;
  if (const aiMetadata* meta = s.mMetaData) {
    meta->Get("UpAxis", up);
    meta->Get("UpAxisSign", upSign);
    meta->Get("FrontAxis", front);
    meta->Get("FrontAxisSign", frontSign);
    meta->Get("CoordAxis", coord);
    meta->Get("CoordAxisSign", coordSign);
    float f = 0.0f;
    double d = 0.0;
    // Get fails when the stored type differs from the one asked for, hence one try as float and
    // one as double.
    if (meta->Get("UnitScaleFactor", f)) unit = f;
    else if (meta->Get("UnitScaleFactor", d)) unit = d;
  }
  const auto name = [](int axis, int sign) {
    return std::string(sign < 0 ? "-" : "+") + (axis >= 0 && axis <= 2 ? std::string(1, "XYZ"[axis]) : std::to_string(axis));
  };
  // Front is negated because the host's +Y points away from the viewer's side. With the defaults
  // this is from {0, 2, 1} and signs {1, -1, 1}: file point (1, 2, 3) becomes (1, -3, 2) before
  // scaling.
  auto axes = scene::AxesFromPermutation({coord, front, up}, {coordSign, -frontSign, upSign});
  if (!axes) {
    return Error{"the file's axes (up " + name(up, upSign) + ", front " + name(front, frontSign) + ", right " +
                 name(coord, coordSign) + ") are not three axes of a right-handed frame"};
  }
  if (!std::isfinite(unit) || unit <= 0.0) return Error{"UnitScaleFactor " + std::to_string(unit) + " is not a length"};
  // Centimetres to metres: a factor of 1 gives scale 0.01, a factor of 100 gives 1.
  return WorldChange{*axes, unit / 100.0, {0, 0, 0}};
}

std::optional<AxisChange> AsAxisChange(const aiMatrix4x4& m) {
  if (m.d1 != 0.0f || m.d2 != 0.0f || m.d3 != 0.0f || m.d4 != 1.0f) return std::nullopt;
  const float rows[3][3] = {{m.a1, m.a2, m.a3}, {m.b1, m.b2, m.b3}, {m.c1, m.c2, m.c3}};
  AxisChange c;
  for (int i = 0; i < 3; ++i) {
    int big = 0;
    // The largest entry of a row names the source axis; the other two may be at most a millionth
    // of it. Row (0, 0, -2) gives from 2, sign -1 and scale 2, while a row of zeros is refused.
    for (int j = 1; j < 3; ++j) if (std::fabs(rows[i][j]) > std::fabs(rows[i][big])) big = j;
    const double k = std::fabs(rows[i][big]);
    if (!(k > 0.0) || !std::isfinite(k)) return std::nullopt;
    for (int j = 0; j < 3; ++j) if (j != big && std::fabs(rows[i][j]) > 1e-6 * k) return std::nullopt;
    // Each row is compared with the one before, so a scale that differs between axes is refused;
    // the first row has nothing to compare with.
    if (i > 0 && std::fabs(k - c.scale) > 1e-6 * k) return std::nullopt;
    c.scale = k;
    c.from[static_cast<std::size_t>(i)] = big;
    c.sign[static_cast<std::size_t>(i)] = rows[i][big] < 0 ? -1 : 1;
  }
  c.translation = aiVector3D(m.a4, m.b4, m.c4);
  if (!Finite(c.translation)) return std::nullopt;
  return c;
}

std::optional<WorldChange> Compose(const WorldChange& world, const AxisChange& root) {
  std::array<int, 3> from{}, sign{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Host axis i reads world axis through, which the root in turn fills from its own source axis;
    // the signs multiply. World from {0, 2, 1} with signs {1, -1, 1} after root from {0, 2, 1}
    // with signs {1, 1, -1} gives {0, 1, 2}, all positive: the two turns cancel.
    const auto through = static_cast<std::size_t>(world.axes.from[i]);
    from[i] = root.from[through];
    sign[i] = world.axes.sign[i] * root.sign[through];
  }
  auto axes = scene::AxesFromPermutation(from, sign);
  if (!axes) return std::nullopt;
  WorldChange c{*axes, world.scale * root.scale, {}};
  const Point3 t = world.axes.PointToHost(root.translation.x, root.translation.y, root.translation.z);
  // The root's translation is in units of the world above it, so world.scale applies to it and
  // root.scale does not.
  c.offset = {world.offset[0] + t.x * world.scale, world.offset[1] + t.y * world.scale, world.offset[2] + t.z * world.scale};
  return c;
}

namespace {

/// Whether a camera or a light names the node.
bool Names(const aiScene& file, const std::string& node) {
  for (unsigned i = 0; i < file.mNumCameras; ++i) if (node == file.mCameras[i]->mName.C_Str()) return true;
  for (unsigned i = 0; i < file.mNumLights; ++i) if (node == file.mLights[i]->mName.C_Str()) return true;
  return false;
}

} // namespace

Status FindWorld(ReadContext& context) {
  if (context.kind == FileKind::Fbx) {
    auto w = FbxWorld(context.file);
    if (!w) return w.error();
    context.world = *w;
  } else {
    // assimp's Collada reader turns the file's up axis and unit into its root node, so that its
    // world is Y up in metres.
    context.world = WorldChange{scene::kYUp, 1.0, {0, 0, 0}};
  }
  const aiNode& root = *context.file.mRootNode;
  // A root that carries meshes, animation, a camera or a light is a node in its own right and
  // keeps its transform.
  if (root.mNumMeshes > 0 || context.channels.count(root.mName.C_Str()) > 0 || Names(context.file, root.mName.C_Str())) {
    return {};
  }
  if (auto change = AsAxisChange(root.mTransformation)) {
    if (auto composed = Compose(context.world, *change)) {
      context.world = *composed;
      context.rootFolded = true;
    }
  }
  return {};
}

} // namespace assimp::reader
