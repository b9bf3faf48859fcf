#pragma once
// What one read of an assimp scene knows while its steps run: the file, what the tool read from
// it itself, the options, and the description being filled. The steps (SceneReader.cpp drives
// them in order) live in their own files and share this; it is not for use outside the reader.
#include <assimp/scene.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/SceneFormat.h"
#include "formats/assimp/ColladaFacts.h"
#include "formats/assimp/FileFacts.h"
#include "formats/assimp/SceneReader.h"
#include "host/geometry/Point3.h"
#include "host/geometry/Quat.h"
#include "scene/AnimationChoice.h"
#include "scene/Axes.h"
#include "scene/KeyTimes.h"
#include "scene/SceneDescription.h"

namespace assimp::reader {

/// assimp names the helper nodes of an FBX node's pivot chain "<node>_$AssimpFbx$_<part>".
inline constexpr std::string_view kHelperMark = "_$AssimpFbx$_";
/// assimp's own tools take an animation without a rate as 25 ticks a second.
inline constexpr double kDefaultTicksPerSecond = 25.0;
/// Why a finite value from the file cannot be kept: the file's unit (or an FBX unit factor) has
/// scaled it past single precision.
inline constexpr const char* kBeyondFloat =
    "its values in metres are beyond the range of the host's numbers (the file's unit makes them too large)";

/// s in the single quotes messages put around names.
inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

/// Whether every component is finite.
inline bool Finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
/// Whether every component is finite.
inline bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

/// A node's name without assimp's pivot-helper suffix: the object it belongs to.
inline std::string ObjectOf(const std::string& node) {
  const std::size_t mark = node.find(kHelperMark);
  return mark == std::string::npos ? node : node.substr(0, mark);
}

/// One node's channel in the animations that apply, and where its key times start.
struct Channel {
  const aiNodeAnim* keys = nullptr;
  std::string label;       ///< "animation 'Scene'"
  double ticksPerSecond = kDefaultTicksPerSecond;
  double startSeconds = 0.0; ///< the time of tick 0
  bool step = false;         ///< each key holds until the next
};

/// How one node's file values become the description's: root nodes change world, and a camera's
/// node takes the turn from the host's camera frame into the file's.
struct NodeFrame {
  bool root = false;
  Quat turn;                             ///< applied before the node's rotation
  std::array<int, 3> scaleFrom{0, 1, 2}; ///< host scale i is the file's scale scaleFrom[i]
};

/// The state of one read. The references and pointers outlive it (ReadScene holds them).
struct ReadContext {
  ReadContext(const aiScene& s, FileKind k, const formats::ReadOptions& o, const FbxFacts* fbxFacts,
              const ColladaFacts* c)
      : file(s), kind(k), facts(fbxFacts), options(o), collada(c) {}

  const aiScene& file;
  const FileKind kind;
  const FbxFacts* const facts;  ///< FBX only
  const formats::ReadOptions& options;

  std::vector<scene::AnimationInfo> infos;  ///< per file.mAnimations
  std::vector<std::size_t> chosen;          ///< the animations that play
  bool blenderStart = false;                ///< a take played from Blender's first frame
  const ColladaFacts* collada = nullptr;    ///< for a Collada file: what assimp does not read
  std::vector<std::unique_ptr<aiNodeAnim>> colladaKeys;  ///< the channels' keys, read from the file
  std::map<int, const ColladaCamera*> colladaCameraOf;   ///< by scene camera
  std::vector<std::size_t> verticalFovTracks;            ///< yfov tracks, in out.tracks

  std::map<std::string, Channel> channels;  ///< by node name
  scene::WorldFrame world;  ///< assimp's world in the host's
  bool rootFolded = false;
  std::optional<int> fbxRate;
  std::map<std::string, int> nodeOf;        ///< the first node of each name, as assimp finds channels' nodes
  std::vector<NodeFrame> frames;            ///< per out.nodes
  std::vector<std::pair<int, const aiNode*>> meshNodes;  ///< out.nodes index, for ReadMeshes
  scene::SceneDescription out;
  scene::KeyTimeLists seconds;
};

} // namespace assimp::reader
