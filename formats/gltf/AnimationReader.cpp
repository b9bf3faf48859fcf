/*
 * Turns the animation channels of a parsed document into scene tracks, keeping key times in
 * seconds apart from them so that tracks using one time accessor share one list. ReadAnimations
 * drives it: for each channel of the selected animations it resolves the target, reads and checks
 * the times, reads the values against the number of times, and converts the values once per scene
 * object that receives them. Channels and their targets come from the JSON, samplers and accessors
 * from the model. An Error ends the whole read, while a Skip passes to the next channel. The
 * tallies of skipped channels become warnings after the last channel.
 */
#include "formats/gltf/AnimationReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "base/Angles.h"
#include "formats/gltf/Accessors.h"
#include "runtime/scene/Ranges.h"
#include "scene/AnimationChoice.h"
#include "scene/Axes.h"

namespace gltf {
namespace {

using json = nlohmann::ordered_json;

/// What one channel asks for, before its data is read.
struct ChannelTarget {
  TrackTarget target = TrackTarget::Translation;
  // May be set even when the outcome is Skip, so it means something to the caller only on Apply.
  int fileIndex = -1;  ///< node or camera index in the file
};

// Called before the animation has been checked to be an object, hence the is_object test; without
// a string name the position in the file serves.
std::string AnimationLabel(const json& anim, std::size_t a) {
  if (anim.is_object() && anim.contains("name") && anim["name"].is_string()) {
    return "animation '" + anim["name"].get<std::string>() + "'";
  }
  return "animation " + std::to_string(a);
}

// Takes the whole token or nothing: "12a" fails because parsing stops before the end, "007" for
// its leading zero, and a number too large for int through ec. A minus sign does parse, so "-1"
// gives -1 and the caller has to test the sign.
bool ParseIndex(std::string_view s, int& out) {
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

/// The tokens of a JSON pointer ("/nodes/0/rotation"), with ~1 and ~0 unescaped.
std::vector<std::string> PointerTokens(const std::string& pointer) {
  std::vector<std::string> tokens;
  // A pointer that does not start with a slash gives no tokens, which ParsePointer then counts as
  // not applied rather than as an error.
  if (pointer.empty() || pointer[0] != '/') return tokens;
  std::size_t pos = 1;
  while (true) {
    const std::size_t next = pointer.find('/', pos);
    // Splitting comes before unescaping, so an escaped slash (~1) stays inside its token. A
    // trailing slash gives an empty last token: "/nodes/" becomes "nodes" and "".
    std::string token = pointer.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    std::string unescaped;
    for (std::size_t i = 0; i < token.size(); ++i) {
      // One pass from left to right, stepping over both characters of an escape, so "~01" becomes
      // "~1" and is not unescaped a second time into "/". A tilde before any other character is
      // kept as it is.
      if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
        unescaped += token[i + 1] == '0' ? '~' : '/';
        ++i;
      } else {
        unescaped += token[i];
      }
    }
    tokens.push_back(std::move(unescaped));
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return tokens;
}

enum class Outcome { Apply, Skip };

/// Channels read but not applied, each kind told once: a file with a thousand such channels says
/// so in one line, not a thousand.
class SkippedChannels {
public:
  // The kind is the text after the last slash, so the same property of many objects is one kind:
  // "/materials/0/emissiveFactor" and "/materials/5/emissiveFactor" both count as
  // "emissiveFactor". The first message has to be stored before Count raises the count it is
  // tested on.
  void Pointer(const std::string& owner, const std::string& pointer) {
    if (pointers.count == 0) pointers.first = owner + ": pointer '" + pointer + "' is not applied";
    const std::size_t slash = pointer.rfind('/');
    Count(pointers, slash == std::string::npos ? std::string_view(pointer) : std::string_view(pointer).substr(slash + 1));
  }
  void Path(const std::string& owner, const std::string& path) {
    if (paths.count == 0) paths.first = owner + ": path '" + path + "' is not applied";
    Count(paths, path);
  }
  // Here the kind names the object as well as the property, as in "node 3's rotation", so two
  // nodes outside the scene are two kinds.
  void NotInScene(const std::string& owner, const std::string& what) {
    if (outside.count == 0) outside.first = owner + ": " + what + " is not in the scene; the channel is not applied";
    Count(outside, what);
  }

  void Report(std::vector<std::string>& warnings) const {
    Tell(pointers, "animation pointers not applied", " (the host animates node translation, rotation, scale and camera yfov)", warnings);
    Tell(paths, "channels not applied, of paths", " (the host animates translation, rotation and scale)", warnings);
    Tell(outside, "channels not applied, for what is not in the scene", "", warnings);
  }

private:
  /// How many, the first few kinds in the order met, and the whole message of the first.
  struct Kind {
    // Counts channels, not kinds, and goes on counting after the list of kinds is full.
    std::size_t count = 0;
    std::vector<std::string> kinds;
    // Set when a kind turns up that no longer fits in the list; Count then stops searching, and
    // Tell ends its list with dots.
    bool moreKinds = false;
    std::string first;
  };
  static constexpr std::size_t kKindsListed = 8;

  static void Count(Kind& k, std::string_view kind) {
    ++k.count;
    // The search runs over at most kKindsListed entries, so the cost per channel stays bounded
    // however many kinds the file has.
    if (k.moreKinds || std::find(k.kinds.begin(), k.kinds.end(), kind) != k.kinds.end()) return;
    if (k.kinds.size() < kKindsListed) k.kinds.emplace_back(kind);
    else k.moreKinds = true;
  }

  // One channel gets its own full message, several get a summary. Three channels of path "weights"
  // give "3 channels not applied, of paths: weights (the host animates translation, rotation and
  // scale)".
  static void Tell(const Kind& k, const char* what, const char* why, std::vector<std::string>& warnings) {
    if (k.count == 0) return;
    if (k.count == 1) {
      warnings.push_back(k.first + why);
      return;
    }
    std::string line = std::to_string(k.count) + " " + what + ": ";
    for (std::size_t i = 0; i < k.kinds.size(); ++i) line += (i == 0 ? "" : ", ") + k.kinds[i];
    if (k.moreKinds) line += ", ...";
    warnings.push_back(line + why);
  }

  Kind pointers, paths, outside;
};

/// Reads what a KHR_animation_pointer channel targets. Skip (counted) for properties the host has
/// no track for; an Error for a pointer to an object the file does not have.
Result<Outcome> ParsePointer(const Model& m, const std::string& owner, const std::string& pointer,
                             ChannelTarget& out, SkippedChannels& skipped) {
  const auto tokens = PointerTokens(pointer);
  if (tokens.size() >= 2 && (tokens[0] == "nodes" || tokens[0] == "cameras")) {
    const bool isNode = tokens[0] == "nodes";
    const std::size_t size = isNode ? m.nodes.size() : m.cameras.size();
    int index = -1;
    // The sign is tested before the cast to size_t, where a negative index would turn into a huge
    // one.
    if (!ParseIndex(tokens[1], index) || index < 0 || static_cast<std::size_t>(index) >= size) {
      return Error{owner + ": pointer '" + pointer + "' names " + (isNode ? "node " : "camera ") + tokens[1] +
                   "; the file has " + std::to_string(size) + (isNode ? " nodes" : " cameras")};
    }
    out.fileIndex = index;
    // The token count must match exactly, so "/nodes/0/translation/x" is not taken for the
    // translation; it falls through to the skip at the end.
    if (isNode && tokens.size() == 3) {
      if (tokens[2] == "translation") { out.target = TrackTarget::Translation; return Outcome::Apply; }
      if (tokens[2] == "rotation") { out.target = TrackTarget::Rotation; return Outcome::Apply; }
      if (tokens[2] == "scale") { out.target = TrackTarget::Scale; return Outcome::Apply; }
    }
    if (!isNode && tokens.size() == 4 && tokens[2] == "perspective" && tokens[3] == "yfov") {
      // An orthographic camera has no yfov, so the pointer names something the file does not have
      // and is an Error, not a Skip.
      if (!m.cameras[static_cast<std::size_t>(index)].perspective) {
        return Error{owner + ": pointer '" + pointer + "' names the perspective of camera " + tokens[1] +
                     ", which is orthographic"};
      }
      out.target = TrackTarget::Fov;
      return Outcome::Apply;
    }
  }
  // Reached by whatever has no track here: other roots, other node or camera properties, and
  // pointers too short to hold an index.
  skipped.Pointer(owner, pointer);
  return Outcome::Skip;
}

/// The channel's target, from "target.node"/"target.path" or the pointer extension.
Result<Outcome> ParseTarget(const Model& m, const std::string& owner, const json& channel,
                            ChannelTarget& out, SkippedChannels& skipped) {
  const auto target = channel.find("target");
  if (target == channel.end() || !target->is_object()) return Error{owner + ": target is missing"};
  const auto path = target->find("path");
  if (path == target->end() || !path->is_string()) return Error{owner + ": target.path is missing"};
  const std::string& p = path->get_ref<const std::string&>();
  // Tested before the node is looked up, since a pointer channel names its object in the extension
  // and would otherwise be dropped for having no node.
  if (p == "pointer") {
    const json* ext = nullptr;
    if (target->contains("extensions") && (*target)["extensions"].is_object() &&
        (*target)["extensions"].contains("KHR_animation_pointer")) {
      ext = &(*target)["extensions"]["KHR_animation_pointer"];
    }
    if (!ext || !ext->is_object() || !ext->contains("pointer") || !(*ext)["pointer"].is_string()) {
      return Error{owner + ": target.path is 'pointer' but KHR_animation_pointer gives no pointer"};
    }
    return ParsePointer(m, owner, (*ext)["pointer"].get<std::string>(), out, skipped);
  }
  const auto node = target->find("node");
  if (node == target->end()) {
    // Neither counted nor warned about, unlike the other skips.
    return Outcome::Skip; // a channel without a node is for an extension to interpret
  }
  // is_number_unsigned refuses negative and fractional numbers, and the comparison is made in 64
  // bits, so a huge index is refused before it is narrowed to int below. A bad node is an Error
  // even when the path is one that would be skipped.
  if (!node->is_number_unsigned() || node->get<std::uint64_t>() >= m.nodes.size()) {
    return Error{owner + ": target.node " + node->dump() + " does not exist (the file has " +
                 std::to_string(m.nodes.size()) + " nodes)"};
  }
  out.fileIndex = node->get<int>();
  if (p == "translation") out.target = TrackTarget::Translation;
  else if (p == "rotation") out.target = TrackTarget::Rotation;
  else if (p == "scale") out.target = TrackTarget::Scale;
  else {
    skipped.Path(owner, p);
    return Outcome::Skip;
  }
  return Outcome::Apply;
}

const char* PropertyName(TrackTarget t) {
  switch (t) {
  case TrackTarget::Translation: return "translation";
  case TrackTarget::Rotation: return "rotation";
  case TrackTarget::Scale: return "scale";
  case TrackTarget::Fov: return "yfov";
  }
  return "";
}

// Reads the times in seconds and requires them to be finite and strictly increasing; equal
// neighbours are refused too. The accessor must already have passed CheckAccessor, as ReadFloats
// demands.
Status ReadKeyTimes(const Model& m, const std::string& owner, int accessor, KeyFloats& times) {
  const Accessor& a = m.accessors[static_cast<std::size_t>(accessor)];
  if (a.type != AccessorType::Scalar || a.componentType != kComponentFloat) {
    return Error{owner + ": key times (" + AccessorLabel(m, accessor) + ") are not float scalars"};
  }
  // Without a buffer view every time but the sparse ones is 0, and times must increase: the count
  // such an accessor may have is bounded by the data the file holds, whatever it says.
  const std::size_t given = a.sparse.isSparse ? a.sparse.count : 0;
  // One zero is allowed, since a single key may sit at 0. With 2 sparse times a count of 3 passes,
  // while a count of 5 leaves 3 zeros and is refused. The test has to come before ReadFloats,
  // which makes room for count floats.
  if (a.bufferView < 0 && a.count > given + 1) {
    return Error{owner + ": key times (" + AccessorLabel(m, accessor) + ") have no bufferView, so " +
                 std::to_string(a.count - given) + " of their " + std::to_string(a.count) +
                 " times are 0 and cannot increase"};
  }
  ReadFloats(m, accessor, times);
  const std::size_t i = runtime::FirstInRanges(times.size(), [&](std::size_t k) {
    // Written as a negated "greater than" so that a comparison with NaN also counts as a failure.
    return !std::isfinite(times[k]) || (k > 0 && !(times[k] > times[k - 1]));
  });
  if (i == times.size()) return {};
  // Key 0 can fail by this test alone, so the message below always has a key i - 1 to name, and
  // that key is finite because i is the first to fail.
  if (!std::isfinite(times[i])) {
    return Error{owner + ": key time " + std::to_string(i) + " is not a finite number"};
  }
  return Error{owner + ": key times do not increase: key " + std::to_string(i) + " at " + std::to_string(times[i]) +
               " s follows key " + std::to_string(i - 1) + " at " + std::to_string(times[i - 1]) + " s"};
}

// Reads the values of one channel after checking type and count against the track's target,
// interpolation and number of keys, so target and interpolation must be set on the track before
// the call.
Status ReadKeyValues(const Model& m, const std::string& owner, int accessor, const Track& track,
                     std::size_t keys, KeyFloats& values) {
  const Accessor& a = m.accessors[static_cast<std::size_t>(accessor)];
  const int components = track.Components();
  const AccessorType wantType = components == 1 ? AccessorType::Scalar : components == 3 ? AccessorType::Vec3 : AccessorType::Vec4;
  // Integer components are accepted for rotations alone, and then only as normalized values;
  // translation, scale and yfov must be floats.
  const bool intsAllowed = track.target == TrackTarget::Rotation && a.normalized;
  if (a.type != wantType || (a.componentType != kComponentFloat && !intsAllowed)) {
    return Error{owner + ": values (" + AccessorLabel(m, accessor) + ") are not " +
                 (components == 1 ? "float scalars" : components == 3 ? "float VEC3" : "float or normalized VEC4")};
  }
  // A cubic key holds an in-tangent, a value and an out-tangent, in that order. Four rotation keys
  // therefore need 12 VEC4 elements, which are read as 48 floats.
  const std::size_t perKey = track.interpolation == Interpolation::CubicSpline ? 3 : 1;
  if (a.count != keys * perKey) {
    return Error{owner + ": " + std::to_string(a.count) + " values for " + std::to_string(keys) + " key times" +
                 (perKey == 3 ? " (CUBICSPLINE needs three per key)" : "")};
  }
  ReadFloats(m, accessor, values);
  const std::size_t i = runtime::FirstInRanges(values.size(), [&](std::size_t k) { return !std::isfinite(values[k]); });
  if (i == values.size()) return {};
  // i counts floats, while the message counts accessor elements, tangents included: float 14 of
  // VEC3 data is in value 4.
  return Error{owner + ": value " + std::to_string(i / static_cast<std::size_t>(components)) + " is not finite"};
}

/// Normalizes rotation keys and moves root nodes' keys into host axes, tangents included (the
/// map is linear). yfov keys stay vertical angles: ConvertFovTrack turns them into the host's
/// horizontal ones once the key ticks are known.
Status ConvertValues(Track& track, bool root, const std::string& owner) {
  const std::size_t c = static_cast<std::size_t>(track.Components());
  const bool cubic = track.interpolation == Interpolation::CubicSpline;
  float* const values = track.values.data();
  // Counts elements, not keys: a cubic track has three for each key.
  const std::size_t n = track.values.size() / c;
  // Each key on its own: false for a key that cannot be converted, which the message names.
  const auto refused = [&](std::size_t i) {
    float* v = values + i * c;
    // In a cubic track the elements 1, 4, 7 and so on are the values; those around them are
    // tangents, which are rates of change and need be neither unit length nor within the range of
    // an angle.
    const bool isValue = !cubic || i % 3 == 1;
    switch (track.target) {
    case TrackTarget::Translation:
      // A child's keys are relative to its parent, so the change of axes is made at the root and
      // reaches the children through it.
      if (root) {
        const Point3 p = kYUp.PointToHost(v[0], v[1], v[2]);
        v[0] = p.x; v[1] = p.y; v[2] = p.z;
      }
      return false;
    case TrackTarget::Scale: return false;
    case TrackTarget::Rotation: {
      if (isValue) {
        // Summed in double, since the squares of large floats would overflow in float and those of
        // small ones vanish.
        const double len = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2] + double(v[3]) * v[3]);
        // A quaternion this short has no usable direction, and dividing by its length would give
        // huge or non-finite components.
        if (!(len > 1e-6)) return true;
        for (std::size_t k = 0; k < 4; ++k) v[k] = static_cast<float>(v[k] / len);
      }
      if (root) {
        const Quat q = kYUp.RotationToHost(v[0], v[1], v[2], v[3]);
        v[0] = q.x; v[1] = q.y; v[2] = q.z; v[3] = q.w;
      }
      return false;
    }
    case TrackTarget::Fov: return isValue && !(v[0] > 0.0f && v[0] < static_cast<float>(base::kPi));
    }
    return false;
  };
  // Nothing to convert or refuse in these cases, so the pass over the keys is saved.
  if (track.target == TrackTarget::Scale || (track.target == TrackTarget::Translation && !root)) return {};
  const std::size_t i = runtime::FirstInRanges(n, refused);
  if (i == n) return {};
  // Element 7 of a cubic track belongs to key 2, the third key.
  const std::size_t key = i / (cubic ? 3 : 1);
  if (track.target == TrackTarget::Rotation) {
    return Error{owner + ": rotation key " + std::to_string(key) + " is a zero quaternion"};
  }
  // The value can still be shown as the file gave it, because the yfov case tests without writing.
  return Error{owner + ": yfov key " + std::to_string(key) + " is " + std::to_string(values[i * c]) +
               ", not between 0 and pi"};
}

// A sampler without an interpolation is LINEAR, the glTF default. For an unknown name ok is false
// and the returned Linear is a mere filler that the caller must not use.
Interpolation ParseInterpolation(const std::string& s, bool& ok) {
  ok = true;
  if (s.empty() || s == "LINEAR") return Interpolation::Linear;
  if (s == "STEP") return Interpolation::Step;
  if (s == "CUBICSPLINE") return Interpolation::CubicSpline;
  ok = false;
  return Interpolation::Linear;
}

/// The animations that apply: all, or those --animation names (by name, else by index).
Result<std::vector<std::size_t>> SelectAnimations(const json& anims, const ReadOptions& options) {
  const std::size_t count = anims.is_array() ? anims.size() : 0;
  // One entry per animation in file order, unnamed ones included with an empty name, so that a
  // position here is also the index in the JSON array.
  std::vector<scene::AnimationInfo> all(count);
  for (std::size_t a = 0; a < count; ++a) {
    const json& anim = anims[a];
    if (anim.is_object() && anim.contains("name") && anim["name"].is_string()) all[a].name = anim["name"].get<std::string>();
  }
  if (!options.animations.empty()) return scene::NamedAnimations(all, options.animations);
  std::vector<std::size_t> chosen(count);
  for (std::size_t a = 0; a < count; ++a) chosen[a] = a;
  return chosen;
}

} // namespace

// On an Error, tracks and key times appended so far stay in scene and seconds, and no skip
// warnings are added. nodeIndex needs an entry for each node of the file and cameraUsers one for
// each camera, as they are indexed by file index without a further check.
Status ReadAnimations(const Document& doc, const ReadOptions& options, const std::vector<int>& nodeIndex,
                      const std::vector<std::vector<int>>& cameraUsers, SceneDescription& scene,
                      KeyTimeLists& seconds) {
  const Model& m = doc.model;
  // A named object rather than a temporary, because the reference below may be bound to it for the
  // rest of the function.
  const json empty = json::array();
  const json& anims = doc.json.contains("animations") ? doc.json["animations"] : empty;
  if (!anims.is_array()) return Error{"animations is not an array"};
  auto selected = SelectAnimations(anims, options);
  if (!selected) return selected.error();

  // Kept across all selected animations, so two animations that move the same property of one node
  // clash as two channels of one animation do. A pointer channel and a plain channel for the same
  // property share a key and clash as well.
  std::map<std::pair<TrackTarget, int>, std::string> claimed; // (target, file index) -> who
  std::map<int, std::size_t> listOfAccessor;                   // key-time accessor -> seconds.lists index
  SkippedChannels skipped;
  for (std::size_t a : *selected) {
    const json& anim = anims[a];
    const std::string animLabel = AnimationLabel(anim, a);
    if (!anim.is_object() || !anim.contains("channels") || !anim["channels"].is_array()) {
      return Error{animLabel + ": channels are missing"};
    }
    // The same index serves the JSON and the model, whose animations must be in the same order;
    // at() throws if the model has fewer.
    const auto& samplers = m.animations.at(a).samplers;
    const json& channels = anim["channels"];
    for (std::size_t c = 0; c < channels.size(); ++c) {
      const std::string owner = animLabel + " channel " + std::to_string(c);
      const json& channel = channels[c];
      if (!channel.is_object()) return Error{owner + " is not an object"};
      const auto s = channel.find("sampler");
      // Checked before the target, so a bad sampler is an Error even on a channel that would be
      // skipped.
      if (s == channel.end() || !s->is_number_unsigned() || s->get<std::uint64_t>() >= samplers.size()) {
        return Error{owner + ": sampler " + (s == channel.end() ? std::string("is missing") : s->dump() + " does not exist") +
                     " (the animation has " + std::to_string(samplers.size()) + " samplers)"};
      }
      ChannelTarget target;
      auto outcome = ParseTarget(m, owner, channel, target, skipped);
      if (!outcome) return outcome.error();
      if (*outcome == Outcome::Skip) continue;

      const bool isFov = target.target == TrackTarget::Fov;
      const std::string what = std::string(isFov ? "camera " : "node ") + std::to_string(target.fileIndex) + "'s " +
                               PropertyName(target.target);
      // Skipped channels have already left the loop body and claim nothing. A target outside the
      // scene does claim, since that is found out below, so a duplicate there is still an Error.
      const auto [it, fresh] = claimed.emplace(std::make_pair(target.target, target.fileIndex), owner);
      if (!fresh) {
        return Error{owner + " and " + it->second + " both animate " + what + "; choose one animation with --animation"};
      }
      // A node gives at most one scene node, but a file camera may have become several scene
      // cameras, each of which needs its own track.
      std::vector<int> users;
      if (isFov) {
        users = cameraUsers[static_cast<std::size_t>(target.fileIndex)];
      } else if (nodeIndex[static_cast<std::size_t>(target.fileIndex)] >= 0) {
        users.push_back(nodeIndex[static_cast<std::size_t>(target.fileIndex)]);
      }
      if (users.empty()) {
        skipped.NotInScene(owner, what);
        continue;
      }

      const AnimationSampler& sampler = samplers[static_cast<std::size_t>(s->get<std::uint64_t>())];
      Track track;
      track.target = target.target;
      track.origin = owner;
      bool ok = false;
      track.interpolation = ParseInterpolation(sampler.interpolation, ok);
      if (!ok) return Error{owner + ": interpolation '" + sampler.interpolation + "' is not LINEAR, STEP or CUBICSPLINE"};
      // The index is noted before the list exists, so the list must be pushed straight after.
      // Channels that share a time accessor, such as a node's translation and rotation, then read
      // and check it once; a failed read returns and leaves no entry behind to be used.
      auto [known, first] = listOfAccessor.emplace(sampler.input, seconds.lists.size());
      if (first) {
        KeyFloats times;
        if (Status st = ReadKeyTimes(m, owner, sampler.input, times); !st) return st;
        seconds.lists.push_back(std::move(times));
      }
      const std::size_t list = known->second;
      const std::size_t keys = seconds.lists[list].size();
      // A cubic curve runs between two keys, so a single key gives no segment.
      if (track.interpolation == Interpolation::CubicSpline && keys < 2) {
        return Error{owner + ": a CUBICSPLINE sampler needs at least two keys"};
      }
      if (Status st = ReadKeyValues(m, owner, sampler.output, track, keys, track.values); !st) return st;

      for (std::size_t u = 0; u < users.size(); ++u) {
        // Each user gets its own copy because ConvertValues changes the values in place; the last
        // takes the original, so three cameras cost two copies. Nothing may use track after that
        // last turn.
        Track t = u + 1 < users.size() ? track : std::move(track);
        bool root = false;
        if (isFov) {
          t.camera = users[u];
        } else {
          t.node = users[u];
          root = scene.nodes[static_cast<std::size_t>(users[u])].parent < 0;
        }
        if (Status st = ConvertValues(t, root, owner); !st) return st;
        scene.tracks.push_back(std::move(t));
        // Pushed together with the track, so that ofTrack and scene.tracks stay in step and each
        // new track finds its list of times.
        seconds.ofTrack.push_back(list);
      }
    }
  }
  skipped.Report(scene.warnings);
  return {};
}

} // namespace gltf
