#include "formats/assimp/CameraPlacement.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/Angles.h"
#include "formats/assimp/ColladaTracks.h"
#include "formats/assimp/FbxLenses.h"
#include "host/geometry/Matrix3.h"
#include "scene/CameraLens.h"

namespace assimp::reader {
namespace {

using base::Error;
using base::Result;

/// How far from 0 or 1 a component of a unit vector may be and still count as one.
constexpr float kAxisTolerance = 1e-6f;

/// A camera's frame in its node (assimp's mPosition, mLookAt, mUp) as the host camera's: rows are
/// the images of the host camera's X, Y and Z (it looks along -Z, +Y up).
struct CameraFrame {
  Matrix3 rows;
  Quat turn;
  bool atOrigin = true;
  /// When the turn only permutes axes: it then moves through any scale of the node, as the scale's
  /// permutation.
  std::optional<std::array<int, 3>> permutation;
};

Result<CameraFrame> FrameOf(const aiCamera& c) {
  const Point3 look(c.mLookAt.x, c.mLookAt.y, c.mLookAt.z), up0(c.mUp.x, c.mUp.y, c.mUp.z);
  if (!Finite(c.mLookAt) || !Finite(c.mUp) || !Finite(c.mPosition) || look.Length() < 1e-12f) {
    return Error{"camera " + Quoted(c.mName.C_Str()) + ": its view direction is not a direction"};
  }
  const Point3 f = look / look.Length();
  const Point3 u1 = up0 - f * DotProd(up0, f);
  if (u1.Length() < 1e-6f * std::max(1.0f, up0.Length())) {
    return Error{"camera " + Quoted(c.mName.C_Str()) + ": its up direction is parallel to its view"};
  }
  const Point3 u = u1 / u1.Length();
  const Point3 r = CrossProd(f, u);
  CameraFrame frame;
  frame.rows = Matrix3(r, u, -f, Point3());
  frame.turn = Quat(frame.rows);
  frame.atOrigin = c.mPosition.x == 0.0f && c.mPosition.y == 0.0f && c.mPosition.z == 0.0f;
  std::array<int, 3> perm{};
  const Point3 rows[3] = {r, u, -f};
  for (int i = 0; i < 3; ++i) {
    const float v[3] = {rows[i].x, rows[i].y, rows[i].z};
    int one = -1;
    for (int j = 0; j < 3; ++j) {
      if (std::fabs(std::fabs(v[j]) - 1.0f) <= kAxisTolerance) one = j;
      else if (std::fabs(v[j]) > kAxisTolerance) return frame;
    }
    if (one < 0) return frame;
    perm[static_cast<std::size_t>(i)] = one;
  }
  frame.permutation = perm;
  return frame;
}

bool Uniform(const aiVector3D& s) {
  const float m = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return std::fabs(s.x - s.y) <= 1e-6f * m && std::fabs(s.x - s.z) <= 1e-6f * m;
}

aiVector3D ScaleOf(const aiMatrix4x4& m) {
  return {std::hypot(m.a1, m.b1, m.c1), std::hypot(m.a2, m.b2, m.c2), std::hypot(m.a3, m.b3, m.c3)};
}

} // namespace

Result<std::optional<scene::NodeDescription>> PlaceCamera(ReadContext& context, const aiCamera& c, unsigned index,
                                                         const aiNode& node, scene::NodeDescription& d,
                                                         NodeFrame& frame) {
  auto& out = context.out;
  const auto& options = context.options;
  auto cameraFrame = FrameOf(c);
  if (!cameraFrame) return cameraFrame.error();
  scene::CameraDescription cam;
  cam.sourceIndex = static_cast<int>(index);
  const std::string label = "camera " + Quoted(c.mName.C_Str());
  cam.aspect = std::isfinite(c.mAspect) && c.mAspect > 0.0f ? c.mAspect : static_cast<float>(options.defaultAspect);
  if (const FbxCamera* stated = FbxCameraOf(context, c.mName.C_Str())) {
    // assimp 5.2.5 reads neither the aperture mode nor the film: the lens is the file's own.
    const scene::Lens lens =
        scene::LensFromStatement(Statement(context, *stated), options.defaultAspect, cam.targetDistance);
    cam.perspective = lens.projection == scene::Projection::Perspective;
    cam.fov = static_cast<float>(lens.horizontalFov);
    cam.aspect = static_cast<float>(lens.aspect);
    cam.aspectStated = lens.aspectStated;
    cam.angleSource = lens.source;
    if (!stated->unstated.empty()) {
      std::string names;
      for (const std::string& n : stated->unstated) names += (names.empty() ? "" : ", ") + n;
      out.warnings.push_back(label + ": neither the camera nor the file's template states " + names +
                             "; FBX's defaults are taken");
    }
    if (!lens.assumption.empty()) out.warnings.push_back(label + ": " + lens.assumption);
  } else if (const ColladaCamera* stated = context.collada ? context.collada->CameraOn(node.mName.C_Str()) : nullptr) {
    if (std::string why = SetLens(cam, *stated, context.collada->metre, options.defaultAspect); !why.empty()) {
      out.warnings.push_back(label + ": " + why);
    }
    context.colladaCameraOf.emplace(static_cast<int>(out.cameras.size()), stated);
  } else if (std::isfinite(c.mOrthographicWidth) && c.mOrthographicWidth > 0.0f) {
    // A view mOrthographicWidth wide on each side: the field of view as wide at the target distance.
    cam.perspective = false;
    cam.fov = static_cast<float>(2.0 * std::atan(c.mOrthographicWidth * context.world.scale / cam.targetDistance));
  } else {
    // assimp's FBX and Collada readers both give the full horizontal angle here, not the half
    // its header describes.
    if (!std::isfinite(c.mHorizontalFOV) || c.mHorizontalFOV <= 0.0f || c.mHorizontalFOV >= base::kPi) {
      return Error{label + ": horizontal field of view " + std::to_string(c.mHorizontalFOV) +
                   " rad is not between 0 and 180 degrees"};
    }
    cam.fov = c.mHorizontalFOV;
  }
  const int camera = static_cast<int>(out.cameras.size());
  out.cameras.push_back(cam);

  // The turn folds into the node when it passes through the node's scale: a uniform scale, or
  // one the turn only permutes.
  bool uniform = Uniform(ScaleOf(node.mTransformation));
  if (const auto ch = context.channels.find(c.mName.C_Str()); ch != context.channels.end()) {
    for (unsigned k = 0; k < ch->second.keys->mNumScalingKeys; ++k) uniform = uniform && Uniform(ch->second.keys->mScalingKeys[k].mValue);
  }
  if (cameraFrame->atOrigin && (uniform || cameraFrame->permutation)) {
    d.kind = scene::NodeKind::Camera;
    d.camera = camera;
    frame.turn = cameraFrame->turn;
    if (cameraFrame->permutation) frame.scaleFrom = *cameraFrame->permutation;
    return std::optional<scene::NodeDescription>{};
  }
  scene::NodeDescription child;
  child.name = c.mName.C_Str();
  child.sourceIndex = d.sourceIndex;
  child.kind = scene::NodeKind::Camera;
  child.camera = camera;
  child.translation = Point3(c.mPosition.x, c.mPosition.y, c.mPosition.z);
  child.rotation = cameraFrame->turn;
  return std::optional<scene::NodeDescription>{std::move(child)};
}

} // namespace assimp::reader
