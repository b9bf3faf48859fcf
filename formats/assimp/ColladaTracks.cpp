#include "formats/assimp/ColladaTracks.h"

#include <assimp/matrix4x4.h>

#include <numbers>

namespace assimp {

std::unique_ptr<aiNodeAnim> NodeAnimOf(const ColladaNodeAnimation& animation) {
  auto keys = std::make_unique<aiNodeAnim>();
  keys->mNodeName = aiString(animation.node);
  const auto n = static_cast<unsigned>(animation.times.size());
  keys->mNumPositionKeys = keys->mNumRotationKeys = keys->mNumScalingKeys = n;
  keys->mPositionKeys = new aiVectorKey[n];
  keys->mRotationKeys = new aiQuatKey[n];
  keys->mScalingKeys = new aiVectorKey[n];
  for (unsigned k = 0; k < n; ++k) {
    const std::array<float, 16>& m = animation.matrices[k];
    const aiMatrix4x4 matrix(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13],
                             m[14], m[15]);
    aiVector3D scaling, position;
    aiQuaternion rotation;
    matrix.Decompose(scaling, rotation, position);
    const double t = animation.times[k];
    keys->mPositionKeys[k] = aiVectorKey(t, position);
    keys->mRotationKeys[k] = aiQuatKey(t, rotation);
    keys->mScalingKeys[k] = aiVectorKey(t, scaling);
  }
  return keys;
}

scene::Track FovTrackOf(const ColladaFovAnimation& animation, int camera, scene::KeyFloats& seconds) {
  scene::Track track;
  track.target = scene::TrackTarget::Fov;
  track.camera = camera;
  track.interpolation = animation.interpolation == ColladaInterpolation::Step ? scene::Interpolation::Step
                                                                               : scene::Interpolation::Linear;
  track.origin = animation.label;
  track.values.resize(animation.degrees.size());
  seconds.resize(animation.times.size());
  for (std::size_t k = 0; k < animation.times.size(); ++k) {
    track.values[k] = static_cast<float>(animation.degrees[k] * std::numbers::pi / 180.0);
    seconds[k] = static_cast<float>(animation.times[k]);
  }
  return track;
}

} // namespace assimp
