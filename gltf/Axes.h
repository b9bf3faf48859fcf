#pragma once
// The one place where glTF's axes meet the host's. glTF's world is Y-up, the host's Z-up: a
// glTF point (x, y, z) is the host point (x, -z, y), a rotation of +90 degrees about X. Only the
// world changes: a node's local frame, and with it a camera's (looking along local -Z, local +Y
// up, in both), stays as it is, so the conversion applies to the transforms of root nodes alone.
#include "host/geometry/Point3.h"
#include "host/geometry/Quat.h"

namespace gltf::axes {

/// A glTF world point or direction in host axes: (x, y, z) -> (x, -z, y).
inline Point3 PointToHost(float x, float y, float z) { return {x, -z, y}; }

/// A host world point or direction in glTF axes: (x, y, z) -> (x, z, -y).
inline void PointToGltf(const Point3& p, float out[3]) {
  out[0] = p.x;
  out[1] = p.z;
  out[2] = -p.y;
}

/// A root node's glTF rotation (x, y, z, w; a Hamilton quaternion on column vectors, as the
/// host's Quat) as the host rotation: the axis change applied after it.
Quat RotationToHost(float x, float y, float z, float w);

/// A host world rotation as a root node's glTF rotation (x, y, z, w): the inverse of
/// RotationToHost.
void RotationToGltf(const Quat& q, float out[4]);

} // namespace gltf::axes
