/*
 * Turns parsed Collada animations and camera optics into assimp keys and scene tracks. For cameras
 * the steps build on each other: SetLens fills projection and aspect, AddFovTracks reads both, and
 * ConvertVerticalFovTracks finishes the yfov tracks once their ticks are set. Until then those
 * tracks hold vertical angles, so the indices that AddFovTracks returns must stay valid in
 * between. Key times travel beside the tracks, in seconds.
 */
#include "formats/assimp/ColladaTracks.h"

#include <assimp/matrix4x4.h>

#include <algorithm>

#include "base/Angles.h"
#include "scene/CameraLens.h"
#include "scene/FovTrack.h"

namespace assimp {

// The three arrays share one count, so key k of each has the same time. aiNodeAnim's destructor
// frees them with delete[], hence the plain new[]. matrices must hold an entry for each time.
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
    // aiMatrix4x4 takes its elements row by row, so the translation comes from m[3], m[7] and
    // m[11].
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

namespace {

// degrees needs an entry for each time, since the loop runs over times. 90 degrees becomes about
// 1.5708, still vertical for a yfov; ticks stay unset and the times go out through seconds.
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
    track.values[k] = static_cast<float>(animation.degrees[k] * base::kRadiansPerDegree);
    seconds[k] = static_cast<float>(animation.times[k]);
  }
  return track;
}

} // namespace

std::string SetLens(scene::CameraDescription& cam, const ColladaCamera& stated, double metre, double defaultAspect) {
  scene::LensStatement statement = stated.lens;
  // Only the orthographic sizes are lengths that need the unit: 250 at a metre of 0.01 becomes
  // 2.5. Working on a copy leaves stated unchanged.
  if (statement.orthoWidth) *statement.orthoWidth *= metre;
  if (statement.orthoHeight) *statement.orthoHeight *= metre;
  const scene::Lens lens = scene::LensFromStatement(statement, defaultAspect, cam.targetDistance);
  cam.perspective = lens.projection == scene::Projection::Perspective;
  cam.fov = static_cast<float>(lens.horizontalFov);
  cam.aspect = static_cast<float>(lens.aspect);
  cam.aspectStated = lens.aspectStated;
  return lens.assumption;
}

std::vector<std::size_t> AddFovTracks(const ColladaFacts& facts, const std::map<int, const ColladaCamera*>& cameraOf,
                                      scene::SceneDescription& out, scene::KeyTimeLists& seconds) {
  std::vector<std::size_t> vertical;
  for (const ColladaFovAnimation& f : facts.fovs) {
    const bool placed = std::any_of(cameraOf.begin(), cameraOf.end(),
                                    [&](const auto& entry) { return entry.second->cameraId == f.cameraId; });
    if (!placed) out.warnings.push_back(f.label + ": the camera is on no node of the scene; its animation is not applied");
  }
  for (const auto& [camera, stated] : cameraOf) {
    const ColladaFovAnimation* across = nullptr;
    const ColladaFovAnimation* upDown = nullptr;
    for (const ColladaFovAnimation& f : facts.fovs) {
      // If several animations drive the same angle of one camera, the last in facts.fovs is used.
      if (f.cameraId == stated->cameraId) (f.vertical ? upDown : across) = &f;
    }
    const ColladaFovAnimation* use = across ? across : upDown;
    if (!use) continue;
    if (across && upDown) {
      out.warnings.push_back(upDown->label + ": the camera's xfov is animated too, which sets its angle across; "
                             "its yfov animation is left out");
    }
    scene::CameraDescription& cam = out.cameras[static_cast<std::size_t>(camera)];
    if (!cam.perspective) {
      out.warnings.push_back(use->label + ": the camera is orthographic; its angle animation is left out");
      continue;
    }
    scene::KeyFloats times;
    scene::Track track = FovTrackOf(*use, camera, times);
    // A lone key adds neither track nor times. A vertical angle is converted at once, because the
    // camera's aspect is already known.
    if (times.size() == 1) {
      cam.fov = use->vertical ? static_cast<float>(scene::HorizontalFov(track.values[0], cam.aspect)) : track.values[0];
      continue;
    }
    // Taken before the push, the size is the index the track is about to get: with 3 tracks
    // present, 3.
    if (use->vertical) vertical.push_back(out.tracks.size());
    seconds.lists.push_back(std::move(times));
    seconds.ofTrack.push_back(seconds.lists.size() - 1);
    out.tracks.push_back(std::move(track));
  }
  return vertical;
}

void ConvertVerticalFovTracks(scene::SceneDescription& out, const std::vector<std::size_t>& tracks) {
  for (std::size_t t : tracks) {
    scene::Track& track = out.tracks[t];
    const float aspect = out.cameras[static_cast<std::size_t>(track.camera)].aspect;
    // The two angles are tied by a tangent, so a straight line between vertical keys is not
    // straight between horizontal ones. A false result only adds a warning, and the remaining
    // tracks are still converted.
    if (!scene::ConvertFovTrack(track, aspect, out.framesPerSecond.TicksPerFrame())) {
      out.warnings.push_back(track.origin + ": the track is too long to be followed frame by frame; "
                             "between its keys the angle is only close to the file's");
    }
  }
}

} // namespace assimp
