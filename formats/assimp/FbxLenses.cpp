/*
 * Turns an FBX camera's optics into lens statements and its animated lens into field-of-view
 * tracks. For each camera ReadLensTracks picks one curve, finds the camera among the nodes already
 * in context.out, and resolves each key through scene::LensFromStatement. Focal lengths and angles
 * of either direction thus all end as horizontal angles in radians. The chosen takes, nodes and
 * cameras must be in the context beforehand.
 */
#include "formats/assimp/FbxLenses.h"

#include <algorithm>
#include <cmath>

#include "base/Angles.h"
#include "formats/assimp/ChildThreads.h"
#include "formats/assimp/Channels.h"
#include "formats/assimp/ReadContext.h"

namespace assimp::reader {
namespace {

using base::Error;
using base::Status;

/// The curve of a camera's lens that plays: of the take chosen for the camera's own node, else
/// of any chosen take; the property its aperture mode names before the others.
const FbxLensCurve* PlayingLensCurve(const ReadContext& context, const FbxCamera& c) {
  const char* own = c.apertureMode == 3 ? "FocalLength" : c.apertureMode == 0 ? "FieldOfViewX" : "FieldOfView";
  const auto& infos = context.infos;
  const FbxLensCurve* best = nullptr;
  int bestRank = 0;
  for (const FbxLensCurve& curve : c.curves) {
    bool playing = false, nodesTake = false;
    for (std::size_t a : context.chosen) {
      if (infos[a].name != curve.take) continue;
      playing = true;
      nodesTake = std::find(infos[a].nodes.begin(), infos[a].nodes.end(), c.node) != infos[a].nodes.end();
    }
    // With no animation of nodes at all, assimp lists no take; the lens curves still play.
    if (!playing && !infos.empty()) continue;
    // The node's own take outweighs the property: another property in that take ranks 3, the
    // preferred one in a different take 2. On a tie the strict comparison keeps the earlier curve.
    const int rank = 1 + (nodesTake ? 2 : 0) + (curve.property == own ? 1 : 0);
    if (rank > bestRank) best = &curve, bestRank = rank;
  }
  return best;
}

} // namespace

// The first camera of that name wins. The pointer leads into context.facts, so it lasts only as
// long as those facts stay unchanged.
const FbxCamera* FbxCameraOf(const ReadContext& context, const std::string& name) {
  if (!context.facts) return nullptr;
  for (const FbxCamera& c : context.facts->cameras) {
    if (c.node == name) return &c;
  }
  return nullptr;
}

scene::LensStatement Statement(const ReadContext& context, const FbxCamera& c) {
  scene::LensStatement s = c.lens;
  // The extent is in the file's units, and only an orthographic lens takes its width from it.
  if (s.projection == scene::Projection::Orthographic) s.orthoWidth = c.orthoExtent * context.world.scale;
  return s;
}

Status ReadLensTracks(ReadContext& context) {
  if (!context.facts) return {};
  auto& out = context.out;
  for (const FbxCamera& c : context.facts->cameras) {
    const FbxLensCurve* curve = PlayingLensCurve(context, c);
    if (!curve || curve->times.size() < 2) continue;
    int camera = -1;
    for (const scene::NodeDescription& n : out.nodes) {
      // The test on camera keeps the first camera node of this name.
      if (n.kind == scene::NodeKind::Camera && n.name == c.node && camera < 0) camera = n.camera;
    }
    if (camera < 0) continue;
    scene::Track track;
    track.target = scene::TrackTarget::Fov;
    track.camera = camera;
    track.origin = "animation " + Quoted(curve->take) + ", camera " + Quoted(c.node) + " " + curve->property;
    track.values.resize(curve->values.size());
    scene::KeyFloats times(curve->times.size());
    const float targetDistance = out.cameras[static_cast<std::size_t>(camera)].targetDistance;
    double start = 0.0;
    for (const FbxTake& take : context.facts->takes) {
      if (take.name == curve->take && FromBlendersFirstFrame(take)) start = FileFrameSeconds(context, context.fbxRate.value_or(24));
    }
    enum class Angle { Focal, Horizontal, Vertical } angle = Angle::Vertical;
    if (curve->property == "FocalLength") angle = Angle::Focal;
    else if (curve->property == "FieldOfViewX" || (curve->property == "FieldOfView" && c.apertureMode == 1)) angle = Angle::Horizontal;
    // Checked before any thread starts, so the error can be returned directly and names the first
    // bad key. Zero is refused along with negative and non-finite values.
    for (std::size_t k = 0; k < curve->values.size(); ++k) {
      const double v = curve->values[k];
      if (!std::isfinite(v) || v <= 0.0) {
        return Error{track.origin + ": key " + std::to_string(k) + " holds " + std::to_string(v) + ", not a " +
                     (angle == Angle::Focal ? "focal length" : "field of view")};
      }
    }
    // Each key's lens on its own, in ranges over threads for a long animation.
    const scene::LensStatement statement = Statement(context, c);
    const std::size_t keys = curve->values.size();
    // Rounds up so that a last, partial range is kept: if kKeysForThread were 1000, 2500 keys
    // would make 3 ranges, the last ending at 2500. Ranges write separate elements of presized
    // vectors and need no lock.
    const std::size_t ranges = (keys + kKeysForThread - 1) / kKeysForThread;
    OnThreads(ranges, ThreadsFor(keys, kKeysForThread), [&](std::size_t r) {
      const std::size_t end = std::min(keys, (r + 1) * kKeysForThread);
      for (std::size_t k = r * kKeysForThread; k < end; ++k) {
        scene::LensStatement s = statement;
        const double v = curve->values[k];
        // Clearing all three leaves the key's value as the only one that sets the angle; a static
        // value from the file would otherwise compete with it.
        s.focalLength.reset(), s.horizontalFov.reset(), s.verticalFov.reset();
        if (angle == Angle::Focal) s.focalLength = v;
        else if (angle == Angle::Horizontal) s.horizontalFov = v * base::kRadiansPerDegree;
        else s.verticalFov = v * base::kRadiansPerDegree;
        const scene::Lens lens = scene::LensFromStatement(s, context.options.defaultAspect, targetDistance);
        track.values[k] = static_cast<float>(lens.horizontalFov);
        // Divided and shifted as double and narrowed last, because a float could not hold large
        // time counts exactly.
        times[k] = static_cast<float>(static_cast<double>(curve->times[k]) / kFbxTimePerSecond + start);
      }
    });
    auto& seconds = context.seconds;
    // Cameras keyed at the same times as the list before share it, and the unused copy is dropped.
    // Only the last list is compared.
    if (seconds.lists.empty() || seconds.lists.back() != times) seconds.lists.push_back(std::move(times));
    seconds.ofTrack.push_back(seconds.lists.size() - 1);
    out.tracks.push_back(std::move(track));
  }
  return {};
}

} // namespace assimp::reader
