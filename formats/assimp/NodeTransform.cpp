/*
 * Converts file translations, rotations and scales into the description's frame, for rest
 * transforms and animation keys alike, so that both agree. The world change is applied at roots
 * only, as the nodes below inherit it. SetTransform splits a matrix into these three parts first
 * and then sends them through the same conversions.
 */
#include "formats/assimp/NodeTransform.h"

#include <algorithm>
#include <cmath>

#include "host/geometry/Matrix3.h"

namespace assimp::reader {

using base::Error;
using base::Status;

Point3 Translation(const scene::WorldFrame& world, const NodeFrame& f, const aiVector3D& v) {
  return f.root ? world.PointToHost(v.x, v.y, v.z) : Point3(v.x, v.y, v.z);
}

Quat Rotation(const scene::WorldFrame& world, const NodeFrame& f, const Quat& q) {
  const Quat r = f.turn * q;
  return f.root ? world.axes.RotationToHost(r.x, r.y, r.z, r.w) : r;
}

Point3 Scale(const scene::WorldFrame& world, const NodeFrame& f, const aiVector3D& v) {
  const float s[3] = {v.x, v.y, v.z};
  // With scaleFrom {0, 2, 1} and a world scale of 0.01, a root's scale (1, 2, 3) becomes (0.01,
  // 0.03, 0.02).
  const double k = f.root ? world.scale : 1.0;
  return {static_cast<float>(s[f.scaleFrom[0]] * k), static_cast<float>(s[f.scaleFrom[1]] * k),
          static_cast<float>(s[f.scaleFrom[2]] * k)};
}

Status SetTransform(ReadContext& context, const aiMatrix4x4& m, const std::string& name, const NodeFrame& frame,
                    scene::NodeDescription& d) {
  const Point3 c0(m.a1, m.b1, m.c1), c1(m.a2, m.b2, m.c2), c2(m.a3, m.b3, m.c3);
  const aiVector3D t(m.a4, m.b4, m.c4);
  if (!Finite(t) || !std::isfinite(c0.Length() + c1.Length() + c2.Length())) {
    return Error{"node " + Quoted(name) + ": its transform is not finite"};
  }
  float sx = c0.Length(), sy = c1.Length(), sz = c2.Length();
  // A negative determinant means a mirror, which no rotation can hold. For columns x, y and -z, sx
  // becomes -1 and the rest is a half turn about y.
  if (DotProd(CrossProd(c0, c1), c2) < 0.0f) sx = -sx;
  Quat rotation;
  // A column of zero length has no direction to divide out, so the rotation then keeps its
  // default.
  if (sx != 0.0f && sy != 0.0f && sz != 0.0f) {
    const Point3 r0 = c0 / sx, r1 = c1 / sy, r2 = c2 / sz;
    const float shear = std::max({std::fabs(DotProd(r0, r1)), std::fabs(DotProd(r0, r2)), std::fabs(DotProd(r1, r2))});
    if (shear > 1e-4f) {
      context.out.warnings.push_back("node " + Quoted(name) +
                                     ": its transform shears, which the host cannot hold; the shear is left out");
    }
    // A host Matrix3's rows are the columns of the column-vector matrix.
    rotation = Quat(Matrix3(r0, r1, r2, Point3()));
    rotation.Normalize();
  }
  d.translation = Translation(context.world, frame, t);
  d.rotation = Rotation(context.world, frame, rotation);
  d.scale = Scale(context.world, frame, aiVector3D(sx, sy, sz));
  // Finite input can still overflow when the world's scale multiplies it.
  if (!Finite(d.translation) || !Finite(d.scale)) return Error{"node " + Quoted(name) + ": " + kBeyondFloat};
  return {};
}

} // namespace assimp::reader
