#include "formats/assimp/NodeTracks.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "formats/assimp/ChildThreads.h"
#include "formats/assimp/ColladaTracks.h"
#include "formats/assimp/NodeTransform.h"
#include "formats/assimp/ReadContext.h"

namespace assimp::reader {
namespace {

using base::Error;
using base::Status;
using scene::Track;
using scene::TrackTarget;

void SetRest(Point3& p, const float* v) { p = Point3(v[0], v[1], v[2]); }
void SetRest(Quat& q, const float* v) { q = Quat(v[0], v[1], v[2], v[3]); }

/// One kind of key of a channel as a track, its times in seconds. A lone key (assimp fills a
/// kind the file does not animate with one key of the rest value) sets the rest value instead,
/// so that it neither makes a track nor pulls the key range to its time.
template <class Key, class Rest, class Convert>
Status AddTrack(ReadContext& context, TrackTarget target, int node, const Channel& channel, const std::string& origin,
                std::span<const Key> keys, Rest& rest, Convert convert) {
  if (keys.empty()) return {};
  Track track;
  track.target = target;
  track.node = node;
  track.origin = origin;
  if (channel.step) track.interpolation = scene::Interpolation::Step;
  const auto comps = static_cast<std::size_t>(track.Components());
  // assimp merges the key times of a node's curves (one per axis) and can give one instant
  // twice where two curves' times differ below its precision: the first of such keys is kept.
  // Times that run backwards are refused (the file's own curves were checked before).
  std::vector<std::size_t> kept;
  kept.reserve(keys.size());
  const auto secondsOf = [&](std::size_t k) {
    return static_cast<float>(keys[k].mTime / channel.ticksPerSecond + channel.startSeconds);
  };
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const double t = keys[k].mTime;
    if (!std::isfinite(t)) return Error{origin + ": key " + std::to_string(k) + " has no finite time"};
    if (!kept.empty() && t < keys[kept.back()].mTime) {
      return Error{origin + ": key " + std::to_string(k) + " at tick " + std::to_string(t) + " comes before key " +
                   std::to_string(kept.back()) + " at tick " + std::to_string(keys[kept.back()].mTime) +
                   ": the key times run backwards"};
    }
    if (!kept.empty() && !(secondsOf(k) > secondsOf(kept.back()))) continue;
    kept.push_back(k);
  }
  track.values.resize(kept.size() * comps);
  // Each key on its own, in ranges over threads for a long animation; the first key that fails
  // is the one named.
  const std::size_t ranges = (kept.size() + kKeysForThread - 1) / kKeysForThread;
  std::vector<std::size_t> failed(ranges, kept.size());
  OnThreads(ranges, ThreadsFor(kept.size(), kKeysForThread), [&](std::size_t r) {
    const std::size_t end = std::min(kept.size(), (r + 1) * kKeysForThread);
    for (std::size_t i = r * kKeysForThread; i < end; ++i) {
      if (!convert(keys[kept[i]], track.values.data() + i * comps)) {
        failed[r] = i;
        return;
      }
    }
  });
  if (const std::size_t i = *std::min_element(failed.begin(), failed.end()); i < kept.size()) {
    return Error{origin + ": key " + std::to_string(kept[i]) + " is not a finite " +
                 (target == TrackTarget::Rotation ? "rotation" : "vector") + " (or " + kBeyondFloat + ")"};
  }
  if (kept.size() == 1) {
    SetRest(rest, track.values.data());
    return {};
  }
  scene::KeyFloats times(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) times[i] = secondsOf(kept[i]);
  // The kinds of a channel usually share their times: one list for them.
  auto& seconds = context.seconds;
  if (seconds.lists.empty() || seconds.lists.back() != times) seconds.lists.push_back(std::move(times));
  seconds.ofTrack.push_back(seconds.lists.size() - 1);
  context.out.tracks.push_back(std::move(track));
  return {};
}

} // namespace

Status ReadTracks(ReadContext& context) {
  const scene::WorldFrame& world = context.world;
  for (const auto& [name, channel] : context.channels) {
    const auto node = context.nodeOf.find(name);
    if (node == context.nodeOf.end()) {
      context.out.warnings.push_back(channel.label + ": no node " + Quoted(name) + " in the scene; its channel is not applied");
      continue;
    }
    const int index = node->second;
    const NodeFrame& frame = context.frames[static_cast<std::size_t>(index)];
    scene::NodeDescription& d = context.out.nodes[static_cast<std::size_t>(index)];
    const aiNodeAnim& keys = *channel.keys;
    const std::string origin = channel.label + ", node " + Quoted(name);
    Status st = AddTrack(context, TrackTarget::Translation, index, channel, origin + " position",
                         std::span<const aiVectorKey>(keys.mPositionKeys, keys.mNumPositionKeys), d.translation,
                         [&](const aiVectorKey& k, float* v) -> bool {
                           if (!Finite(k.mValue)) return false;
                           const Point3 p = Translation(world, frame, k.mValue);
                           v[0] = p.x, v[1] = p.y, v[2] = p.z;
                           return Finite(p);
                         });
    if (!st) return st;
    st = AddTrack(context, TrackTarget::Rotation, index, channel, origin + " rotation",
                  std::span<const aiQuatKey>(keys.mRotationKeys, keys.mNumRotationKeys), d.rotation,
                  [&](const aiQuatKey& k, float* v) -> bool {
                    const aiQuaternion& q = k.mValue;
                    const double len = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
                    if (!std::isfinite(len) || len < 1e-12) return false;
                    const Quat h = Rotation(world, frame, Quat(float(q.x / len), float(q.y / len), float(q.z / len), float(q.w / len)));
                    v[0] = h.x, v[1] = h.y, v[2] = h.z, v[3] = h.w;
                    return true;
                  });
    if (!st) return st;
    st = AddTrack(context, TrackTarget::Scale, index, channel, origin + " scale",
                  std::span<const aiVectorKey>(keys.mScalingKeys, keys.mNumScalingKeys), d.scale,
                  [&](const aiVectorKey& k, float* v) -> bool {
                    if (!Finite(k.mValue)) return false;
                    const Point3 s = Scale(world, frame, k.mValue);
                    v[0] = s.x, v[1] = s.y, v[2] = s.z;
                    return Finite(s);
                  });
    if (!st) return st;
  }
  if (context.collada) {
    context.verticalFovTracks = AddFovTracks(*context.collada, context.colladaCameraOf, context.out, context.seconds);
  }
  return {};
}

} // namespace assimp::reader
