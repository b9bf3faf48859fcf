#include "formats/assimp/FileWorld.h"

#include <cmath>
#include <optional>
#include <string>

#include "formats/assimp/ReadContext.h"

namespace assimp::reader {

using base::Error;
using base::Result;
using base::Status;

// host = (p.coord, -p.front, p.up) * UnitScaleFactor / 100, the unit factor being centimetres per
// file unit. Files without the settings get FBX's defaults (Y up, front +Z, centimetres).
Result<scene::WorldFrame> FbxWorld(const aiScene& s) {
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
    if (meta->Get("UnitScaleFactor", f)) unit = f;
    else if (meta->Get("UnitScaleFactor", d)) unit = d;
  }
  const auto name = [](int axis, int sign) {
    return std::string(sign < 0 ? "-" : "+") + (axis >= 0 && axis <= 2 ? std::string(1, "XYZ"[axis]) : std::to_string(axis));
  };
  auto axes = scene::AxesFromPermutation({coord, front, up}, {coordSign, -frontSign, upSign});
  if (!axes) {
    return Error{"the file's axes (up " + name(up, upSign) + ", front " + name(front, frontSign) + ", right " +
                 name(coord, coordSign) + ") are not three axes of a right-handed frame"};
  }
  if (!std::isfinite(unit) || unit <= 0.0) return Error{"UnitScaleFactor " + std::to_string(unit) + " is not a length"};
  return scene::WorldFrame{*axes, unit / 100.0, {0, 0, 0}};
}

namespace {

/// m as an axis map, when it is one: an affine transform (bottom row 0 0 0 1) whose linear part
/// only permutes and scales the axes uniformly, as assimp's Collada root turns Z-up files into its
/// Y-up world.
std::optional<scene::AxisMap> AxisMapOf(const aiMatrix4x4& m) {
  if (m.d1 != 0.0f || m.d2 != 0.0f || m.d3 != 0.0f || m.d4 != 1.0f) return std::nullopt;
  const float rows[3][3] = {{m.a1, m.a2, m.a3}, {m.b1, m.b2, m.b3}, {m.c1, m.c2, m.c3}};
  return scene::AxisMapOf(rows, {m.a4, m.b4, m.c4});
}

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
    context.world = scene::WorldFrame{scene::kYUp, 1.0, {0, 0, 0}};
  }
  const aiNode& root = *context.file.mRootNode;
  if (root.mNumMeshes > 0 || context.channels.count(root.mName.C_Str()) > 0 || Names(context.file, root.mName.C_Str())) {
    return {};
  }
  if (auto change = AxisMapOf(root.mTransformation)) {
    if (auto composed = scene::Compose(context.world, *change)) {
      context.world = *composed;
      context.rootFolded = true;
    }
  }
  return {};
}

} // namespace assimp::reader
