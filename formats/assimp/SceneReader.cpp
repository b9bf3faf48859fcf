#include "formats/assimp/SceneReader.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "base/Angles.h"
#include "base/Time.h"
#include "formats/assimp/ColladaTracks.h"
#include "formats/assimp/FileFacts.h"
#include "host/geometry/Matrix3.h"
#include "scene/AnimationChoice.h"
#include "scene/Axes.h"
#include "scene/CameraLens.h"
#include "scene/KeyTimes.h"

namespace assimp {
namespace {

using scene::CameraDescription;
using scene::NodeDescription;
using scene::NodeKind;
using scene::SceneDescription;
using scene::Track;
using scene::TrackTarget;
using scene::WorldAxes;

/// assimp names the helper nodes of an FBX node's pivot chain "<node>_$AssimpFbx$_<part>".
constexpr std::string_view kHelperMark = "_$AssimpFbx$_";
/// assimp's own tools take an animation without a rate as 25 ticks a second.
constexpr double kDefaultTicksPerSecond = 25.0;
/// Why a finite value from the file cannot be kept: the file's unit (or an FBX unit factor) has
/// scaled it past single precision.
constexpr const char* kBeyondFloat = "its values in metres are beyond the range of the host's numbers (the file's unit makes them too large)";
/// How far from 0 or 1 a component of a unit vector may be and still count as one.
constexpr float kAxisTolerance = 1e-6f;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::string Plural(unsigned n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// Why a file read without a camera is refused: what it holds instead.
Error NoCamera(const aiScene& s, const std::string& name) {
  if (s.mNumCameras > 0) {
    return Error{Mention(name) + " holds " + Plural(s.mNumCameras, "camera", "cameras") +
                 ", none of them on a node of the scene"};
  }
  std::string holds;
  if (s.mNumMeshes > 0) holds += Plural(s.mNumMeshes, "mesh", "meshes");
  if (s.mNumLights > 0) holds += (holds.empty() ? "" : ", ") + Plural(s.mNumLights, "light", "lights");
  return Error{Mention(name) + " holds " + (holds.empty() ? std::string("no cameras") : holds + " and no cameras") +
               ": there is no camera to read"};
}

/// While a file is read, only the importer of its kind stays registered: a file of another format
/// under this extension is refused instead of read by whichever importer claims it. assimp does
/// not delete an importer it unregisters, so they are registered again afterwards and the
/// Importer deletes them as usual.
class OneImporter {
public:
  OneImporter(Assimp::Importer& importer, const char* extension) : imp(importer) {
    Assimp::BaseImporter* keep = imp.GetImporter(extension);
    for (std::size_t i = 0; i < imp.GetImporterCount(); ++i) {
      if (imp.GetImporter(i) != keep) others.push_back(imp.GetImporter(i));
    }
    for (Assimp::BaseImporter* other : others) imp.UnregisterLoader(other);
  }
  ~OneImporter() {
    for (Assimp::BaseImporter* other : others) imp.RegisterLoader(other);
  }
  OneImporter(const OneImporter&) = delete;
  OneImporter& operator=(const OneImporter&) = delete;

private:
  Assimp::Importer& imp;
  std::vector<Assimp::BaseImporter*> others;
};

bool Finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

/// From assimp's world (below its root node) to the host's: axes, then a uniform scale to metres,
/// then an offset in host metres. Applied to root nodes only: below them the frames stay the
/// file's.
struct WorldChange {
  WorldAxes axes;
  double scale = 1.0;
  std::array<double, 3> offset{0, 0, 0};

  Point3 Point(const aiVector3D& v) const {
    const Point3 p = axes.PointToHost(v.x, v.y, v.z);
    return {static_cast<float>(p.x * scale + offset[0]), static_cast<float>(p.y * scale + offset[1]),
            static_cast<float>(p.z * scale + offset[2])};
  }
};

/// An FBX file's world as its GlobalSettings state it (assimp keeps them as metadata and leaves
/// the scene in the file's frame): host = (p.coord, -p.front, p.up) * UnitScaleFactor / 100, the
/// unit factor being centimetres per file unit. Files without the settings get FBX's defaults (Y
/// up, front +Z, centimetres).
Result<WorldChange> FbxWorld(const aiScene& s) {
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
  return WorldChange{*axes, unit / 100.0, {0, 0, 0}};
}

/// A transform that only permutes and scales the axes uniformly (and moves them), as assimp's
/// Collada root turns Z-up files into its Y-up world.
struct AxisChange {
  std::array<int, 3> from{};
  std::array<int, 3> sign{};
  double scale = 1.0;
  aiVector3D translation;
};

std::optional<AxisChange> AsAxisChange(const aiMatrix4x4& m) {
  if (m.d1 != 0.0f || m.d2 != 0.0f || m.d3 != 0.0f || m.d4 != 1.0f) return std::nullopt;
  const float rows[3][3] = {{m.a1, m.a2, m.a3}, {m.b1, m.b2, m.b3}, {m.c1, m.c2, m.c3}};
  AxisChange c;
  for (int i = 0; i < 3; ++i) {
    int big = 0;
    for (int j = 1; j < 3; ++j) if (std::fabs(rows[i][j]) > std::fabs(rows[i][big])) big = j;
    const double k = std::fabs(rows[i][big]);
    if (!(k > 0.0) || !std::isfinite(k)) return std::nullopt;
    for (int j = 0; j < 3; ++j) if (j != big && std::fabs(rows[i][j]) > 1e-6 * k) return std::nullopt;
    if (i > 0 && std::fabs(k - c.scale) > 1e-6 * k) return std::nullopt;
    c.scale = k;
    c.from[static_cast<std::size_t>(i)] = big;
    c.sign[static_cast<std::size_t>(i)] = rows[i][big] < 0 ? -1 : 1;
  }
  c.translation = aiVector3D(m.a4, m.b4, m.c4);
  if (!Finite(c.translation)) return std::nullopt;
  return c;
}

/// world after root: the root's change applied first. Nothing when the two make a mirror.
std::optional<WorldChange> Compose(const WorldChange& world, const AxisChange& root) {
  std::array<int, 3> from{}, sign{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto through = static_cast<std::size_t>(world.axes.from[i]);
    from[i] = root.from[through];
    sign[i] = world.axes.sign[i] * root.sign[through];
  }
  auto axes = scene::AxesFromPermutation(from, sign);
  if (!axes) return std::nullopt;
  WorldChange c{*axes, world.scale * root.scale, {}};
  const Point3 t = world.axes.PointToHost(root.translation.x, root.translation.y, root.translation.z);
  c.offset = {world.offset[0] + t.x * world.scale, world.offset[1] + t.y * world.scale, world.offset[2] + t.z * world.scale};
  return c;
}

/// How one node's file values become the description's: root nodes change world, and a camera's
/// node takes the turn from the host's camera frame into the file's.
struct NodeFrame {
  bool root = false;
  Quat turn;                           ///< applied before the node's rotation
  std::array<int, 3> scaleFrom{0, 1, 2}; ///< host scale i is the file's scale scaleFrom[i]
};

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

std::string AnimationLabel(const aiAnimation& a, unsigned index) {
  return a.mName.length > 0 ? "animation " + Quoted(a.mName.C_Str()) : "animation " + std::to_string(index);
}

/// A node's name without assimp's pivot-helper suffix: the object it belongs to.
std::string ObjectOf(const std::string& node) {
  const std::size_t mark = node.find(kHelperMark);
  return mark == std::string::npos ? node : node.substr(0, mark);
}

/// The animations as the shared choice sees them: their names and the objects they move.
std::vector<scene::AnimationInfo> AnimationInfos(const aiScene& s) {
  std::vector<scene::AnimationInfo> infos(s.mNumAnimations);
  for (unsigned a = 0; a < s.mNumAnimations; ++a) {
    const aiAnimation& anim = *s.mAnimations[a];
    infos[a].name = anim.mName.C_Str();
    for (unsigned c = 0; c < anim.mNumChannels; ++c) {
      const std::string object = ObjectOf(anim.mChannels[c]->mNodeName.C_Str());
      if (std::find(infos[a].nodes.begin(), infos[a].nodes.end(), object) == infos[a].nodes.end()) infos[a].nodes.push_back(object);
    }
  }
  return infos;
}

/// One node's channel in the animations that apply, and where its key times start.
struct Channel {
  const aiNodeAnim* keys = nullptr;
  std::string label;       ///< "animation 'Scene'"
  double ticksPerSecond = kDefaultTicksPerSecond;
  double startSeconds = 0.0; ///< the time of tick 0
  bool step = false;         ///< each key holds until the next
};

class Reader {
public:
  Reader(const aiScene& s, FileKind k, std::span<const std::uint8_t> bytes, const formats::ReadOptions& o,
         const FbxFacts* fbxFacts, const ColladaFacts* c)
      : file(s), kind(k), content(bytes), facts(fbxFacts), options(o), collada(c) {}

  Result<SceneDescription> Read() {
    if (Status st = scene::CheckRequestedRate(options.framesPerSecond); !st) return st.error();
    if (Status st = FindChannels(); !st) return st.error();
    SayBlendersFirstFrame();
    if (Status st = FindWorld(); !st) return st.error();
    if (Status st = ReadNodes(); !st) return st.error();
    if (Status st = ReadTracks(); !st) return st.error();
    if (Status st = ReadLensTracks(); !st) return st.error();
    if (Status st = ReadMeshes(); !st) return st.error();
    WarnOfStillAncestors();
    std::optional<scene::FrameRate> fileRate;
    if (facts && facts->rate) fileRate = *facts->rate;
    else if (kind == FileKind::Fbx && fbxRate) fileRate = *fbxRate;
    if (facts && !facts->rateNote.empty()) out.warnings.push_back("the file's " + facts->rateNote + "; the rate is chosen from its keys");
    if (Status st = scene::ApplyKeyTimes(out, seconds, options.framesPerSecond, fileRate); !st) return st.error();
    if (Status st = ApplyTimeSpan(); !st) return st.error();
    if (collada) {
      ConvertVerticalFovTracks(out, verticalFovTracks);
      if (collada->authoringTool.starts_with("Blender") && !collada->cameras.empty()) {
        out.warnings.push_back("the file was written by Blender, whose Collada export does not say how a camera's sensor "
                               "was fitted to the picture: each xfov is the sensor's width (a camera fitted vertically "
                               "renders wider)");
      }
    }
    return std::move(out);
  }

private:
  Status FindChannels() {
    infos = AnimationInfos(file);
    if (collada) {
      out.warnings.insert(out.warnings.end(), collada->warnings.begin(), collada->warnings.end());
      for (const ColladaNodeAnimation& a : collada->nodes) {
        Channel channel;
        channel.keys = colladaKeys.emplace_back(NodeAnimOf(a)).get();
        channel.label = a.label;
        channel.ticksPerSecond = 1.0;
        channel.step = a.interpolation == ColladaInterpolation::Step;
        channels.emplace(a.node, std::move(channel));
      }
      return {};
    }
    auto selected = options.animations.empty() ? scene::DefaultAnimations(infos, out.warnings)
                                               : scene::NamedAnimations(infos, options.animations);
    if (!selected) return selected.error();
    chosen = *selected;
    const std::vector<FbxTake> none;
    const std::vector<FbxTake>& takes = facts ? facts->takes : none;
    std::map<std::string, std::string> claimed;
    for (std::size_t a : chosen) {
      const aiAnimation& anim = *file.mAnimations[a];
      if (anim.mNumChannels == 0) continue;
      Channel base;
      base.label = AnimationLabel(anim, static_cast<unsigned>(a));
      if (std::isfinite(anim.mTicksPerSecond) && anim.mTicksPerSecond > 0.0) base.ticksPerSecond = anim.mTicksPerSecond;
      if (kind == FileKind::Fbx) {
        base.startSeconds = FbxStart(anim, base.label, takes, base.ticksPerSecond);
        // FBX keys come in frames of the file's rate.
        const double rate = std::round(base.ticksPerSecond);
        if (std::fabs(rate - base.ticksPerSecond) < 1e-9 && rate <= base::kTicksPerSecond && !fbxRate) fbxRate = static_cast<int>(rate);
      }
      for (unsigned c = 0; c < anim.mNumChannels; ++c) {
        const aiNodeAnim* keys = anim.mChannels[c];
        const std::string node = keys->mNodeName.C_Str();
        const auto [it, fresh] = claimed.emplace(node, base.label);
        if (!fresh) {
          return Error{it->second + " and " + base.label + " both animate node " + Quoted(node) +
                       "; choose one animation with --animation (the file has " + scene::AnimationList(infos) + ")"};
        }
        Channel channel = base;
        channel.keys = keys;
        channels.emplace(node, std::move(channel));
        if (keys->mPreState == aiAnimBehaviour_REPEAT || keys->mPreState == aiAnimBehaviour_LINEAR ||
            keys->mPostState == aiAnimBehaviour_REPEAT || keys->mPostState == aiAnimBehaviour_LINEAR) {
          out.warnings.push_back(base.label + ", node " + Quoted(node) +
                                 ": the file repeats or extends the keys beyond their span; the host holds the end keys");
        }
      }
    }
    return {};
  }

  /// Blender's FBX export with All Actions on writes each take "Object|Action" from time 0, the
  /// first frame of the action, and states no LocalStart; Blender plays the action from its
  /// scene's first frame, which the file does not state either: frame 1, Blender's default, is
  /// taken (and said, once).
  bool FromBlendersFirstFrame(const FbxTake& take) const {
    const std::size_t bar = take.name.find('|');
    return !take.localStart && bar != std::string::npos && bar > 0 && bar + 1 < take.name.size();
  }

  /// The length of the file's frame, for FromBlendersFirstFrame: the stated time mode's, else the
  /// rate of assimp's ticks.
  double FileFrameSeconds(double ticksPerSecond) const {
    return facts && facts->rate ? 1.0 / facts->rate->PerSecond() : 1.0 / ticksPerSecond;
  }

  void SayBlendersFirstFrame() {
    if (!blenderStart) return;
    const std::string why = "Blender writes these takes from frame 0 and plays them from its first frame, taken as frame 1";
    if (!out.warnings.empty() && out.warnings.back().starts_with("the file holds a take for every action")) {
      out.warnings.back() += "; " + why;
    } else {
      out.warnings.push_back("the file's takes are named Object|Action and state no start, as Blender's FBX export "
                             "with All Actions on writes them: " + why);
    }
  }

  /// assimp moves every FBX take to start at tick 0: with a stated span by the take's LocalStart,
  /// without one by its first key. The file still has the span; the first key's time is lost.
  double FbxStart(const aiAnimation& anim, const std::string& label, const std::vector<FbxTake>& takes,
                  double ticksPerSecond) {
    const FbxTake* take = nullptr;
    for (const FbxTake& t : takes) {
      if (t.name == anim.mName.C_Str()) take = &t;
    }
    if (!take && takes.size() == 1 && file.mNumAnimations == 1) take = &takes.front();
    if (take && FromBlendersFirstFrame(*take)) {
      blenderStart = true;
      return FileFrameSeconds(ticksPerSecond);
    }
    if (take && (take->localStart.value_or(0) != 0 || take->localStop.value_or(0) != 0)) {
      return static_cast<double>(take->localStart.value_or(0)) / kFbxTimePerSecond;
    }
    out.warnings.push_back(label + (take ? " states no time span" : " is not found among the file's takes") +
                           ": its first key is taken as frame 0");
    return 0.0;
  }

  Status FindWorld() {
    if (kind == FileKind::Fbx) {
      auto w = FbxWorld(file);
      if (!w) return w.error();
      world = *w;
    } else {
      // assimp's Collada reader turns the file's up axis and unit into its root node, so that its
      // world is Y up in metres.
      world = WorldChange{scene::kYUp, 1.0, {0, 0, 0}};
    }
    const aiNode& root = *file.mRootNode;
    if (root.mNumMeshes > 0 || channels.count(root.mName.C_Str()) > 0 || Names(root.mName.C_Str())) return {};
    if (auto change = AsAxisChange(root.mTransformation)) {
      if (auto composed = Compose(world, *change)) {
        world = *composed;
        rootFolded = true;
      }
    }
    return {};
  }

  /// Whether a camera or a light names the node.
  bool Names(const std::string& node) const {
    for (unsigned i = 0; i < file.mNumCameras; ++i) if (node == file.mCameras[i]->mName.C_Str()) return true;
    for (unsigned i = 0; i < file.mNumLights; ++i) if (node == file.mLights[i]->mName.C_Str()) return true;
    return false;
  }

  /// A pivot helper that assimp also bakes into the keys of the node it belongs to: with pivots
  /// preserved, a channel on the node itself already holds its pre- and post-rotation, and the
  /// helpers "<node>_$AssimpFbx$_PreRotation" and "_PostRotation" above it would apply them twice.
  bool BakedIntoKeys(const std::string& name) const {
    const std::size_t mark = name.find(kHelperMark);
    if (mark == std::string::npos || channels.count(name) > 0) return false;
    const std::string_view part = std::string_view(name).substr(mark + kHelperMark.size());
    return (part == "PreRotation" || part == "PostRotation") && channels.count(name.substr(0, mark)) > 0;
  }

  Status ReadNodes() {
    std::map<std::string, unsigned> cameraOf;
    for (unsigned i = 0; i < file.mNumCameras; ++i) {
      if (!cameraOf.emplace(file.mCameras[i]->mName.C_Str(), i).second) {
        out.warnings.push_back("camera " + std::to_string(i) + " is on node " + Quoted(file.mCameras[i]->mName.C_Str()) +
                               " with another camera; only the first is read");
      }
    }
    std::set<std::string> lights;
    for (unsigned i = 0; i < file.mNumLights; ++i) lights.insert(file.mLights[i]->mName.C_Str());

    struct Pending {
      const aiNode* node;
      int parent;
    };
    std::vector<Pending> stack;
    const aiNode& top = *file.mRootNode;
    int fileIndex = 0;
    if (rootFolded) {
      ++fileIndex;
      for (unsigned c = top.mNumChildren; c-- > 0;) stack.push_back({top.mChildren[c], -1});
    } else {
      stack.push_back({&top, -1});
    }
    while (!stack.empty()) {
      const Pending p = stack.back();
      stack.pop_back();
      const aiNode& node = *p.node;
      const std::string name = node.mName.C_Str();
      int self = p.parent;
      if (!BakedIntoKeys(name)) {
        self = static_cast<int>(out.nodes.size());
        NodeDescription d;
        d.name = name.empty() ? "node" + std::to_string(fileIndex) : name;
        d.sourceIndex = fileIndex;
        d.parent = p.parent;
        d.kind = node.mNumMeshes > 0 ? NodeKind::Mesh : lights.count(name) > 0 ? NodeKind::Light : NodeKind::Helper;
        NodeFrame frame;
        frame.root = p.parent < 0;
        const auto camera = cameraOf.find(name);
        std::optional<NodeDescription> cameraChild;
        if (camera != cameraOf.end()) {
          auto placed = PlaceCamera(*file.mCameras[camera->second], camera->second, node, d, frame);
          if (!placed) return placed.error();
          cameraChild = std::move(*placed);
          cameraOf.erase(camera);
        }
        if (Status st = SetTransform(node.mTransformation, name, frame, d); !st) return st;
        if (options.meshes && node.mNumMeshes > 0) meshNodes.emplace_back(self, &node);
        nodeOf.emplace(name, self);
        frames.push_back(frame);
        out.nodes.push_back(std::move(d));
        if (cameraChild) {
          cameraChild->parent = self;
          frames.push_back(NodeFrame{});
          out.nodes.push_back(std::move(*cameraChild));
        }
      }
      ++fileIndex;
      for (unsigned c = node.mNumChildren; c-- > 0;) stack.push_back({node.mChildren[c], self});
    }
    for (const auto& unplaced : cameraOf) {
      out.warnings.push_back("camera " + Quoted(unplaced.first) + " is on no node of the scene; it is not read");
    }
    return {};
  }

  /// Makes the node (or, where its frame cannot be folded into the node's transform, a child of
  /// it, which is returned) the camera's.
  Result<std::optional<NodeDescription>> PlaceCamera(const aiCamera& c, unsigned index, const aiNode& node,
                                                     NodeDescription& d, NodeFrame& frame) {
    auto cameraFrame = FrameOf(c);
    if (!cameraFrame) return cameraFrame.error();
    CameraDescription cam;
    cam.sourceIndex = static_cast<int>(index);
    const std::string label = "camera " + Quoted(c.mName.C_Str());
    cam.aspect = std::isfinite(c.mAspect) && c.mAspect > 0.0f ? c.mAspect : static_cast<float>(options.defaultAspect);
    if (const FbxCamera* stated = FbxCameraOf(c.mName.C_Str())) {
      // assimp 5.2.5 reads neither the aperture mode nor the film: the lens is the file's own.
      const scene::Lens lens = scene::LensFromStatement(Statement(*stated), options.defaultAspect, cam.targetDistance);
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
    } else if (const ColladaCamera* stated = collada ? collada->CameraOn(node.mName.C_Str()) : nullptr) {
      if (std::string why = SetLens(cam, *stated, collada->metre, options.defaultAspect); !why.empty()) {
        out.warnings.push_back(label + ": " + why);
      }
      colladaCameraOf.emplace(static_cast<int>(out.cameras.size()), stated);
    } else if (std::isfinite(c.mOrthographicWidth) && c.mOrthographicWidth > 0.0f) {
      // A view mOrthographicWidth wide on each side: the field of view as wide at the target distance.
      cam.perspective = false;
      cam.fov = static_cast<float>(2.0 * std::atan(c.mOrthographicWidth * world.scale / cam.targetDistance));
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
    if (const auto ch = channels.find(c.mName.C_Str()); ch != channels.end()) {
      for (unsigned k = 0; k < ch->second.keys->mNumScalingKeys; ++k) uniform = uniform && Uniform(ch->second.keys->mScalingKeys[k].mValue);
    }
    if (cameraFrame->atOrigin && (uniform || cameraFrame->permutation)) {
      d.kind = NodeKind::Camera;
      d.camera = camera;
      frame.turn = cameraFrame->turn;
      if (cameraFrame->permutation) frame.scaleFrom = *cameraFrame->permutation;
      return std::optional<NodeDescription>{};
    }
    NodeDescription child;
    child.name = c.mName.C_Str();
    child.sourceIndex = d.sourceIndex;
    child.kind = NodeKind::Camera;
    child.camera = camera;
    child.translation = Point3(c.mPosition.x, c.mPosition.y, c.mPosition.z);
    child.rotation = cameraFrame->turn;
    return std::optional<NodeDescription>{std::move(child)};
  }

  /// The file's own statement of the camera on node `name`, when it is FBX and has one.
  const FbxCamera* FbxCameraOf(const std::string& name) const {
    if (!facts) return nullptr;
    for (const FbxCamera& c : facts->cameras) {
      if (c.node == name) return &c;
    }
    return nullptr;
  }

  /// The lens statement in host units: the orthographic width from file units to metres.
  scene::LensStatement Statement(const FbxCamera& c) const {
    scene::LensStatement s = c.lens;
    if (s.projection == scene::Projection::Orthographic) s.orthoWidth = c.orthoExtent * world.scale;
    return s;
  }

  /// The curve of a camera's lens that plays: of the take chosen for the camera's own node, else
  /// of any chosen take; the property its aperture mode names before the others.
  const FbxLensCurve* PlayingLensCurve(const FbxCamera& c) const {
    const char* own = c.apertureMode == 3 ? "FocalLength" : c.apertureMode == 0 ? "FieldOfViewX" : "FieldOfView";
    const FbxLensCurve* best = nullptr;
    int bestRank = 0;
    for (const FbxLensCurve& curve : c.curves) {
      bool playing = false, nodesTake = false;
      for (std::size_t a : chosen) {
        if (infos[a].name != curve.take) continue;
        playing = true;
        nodesTake = std::find(infos[a].nodes.begin(), infos[a].nodes.end(), c.node) != infos[a].nodes.end();
      }
      // With no animation of nodes at all, assimp lists no take; the lens curves still play.
      if (!playing && !infos.empty()) continue;
      const int rank = 1 + (nodesTake ? 2 : 0) + (curve.property == own ? 1 : 0);
      if (rank > bestRank) best = &curve, bestRank = rank;
    }
    return best;
  }

  /// Each FBX camera's animated lens as its field-of-view track: the horizontal angle at each key
  /// of the curve, through the same rule as the still lens. Keys are joined linearly (the curve's
  /// tangents are not read): exact for the per-frame keys a baked export writes.
  Status ReadLensTracks() {
    if (!facts) return {};
    for (const FbxCamera& c : facts->cameras) {
      const FbxLensCurve* curve = PlayingLensCurve(c);
      if (!curve || curve->times.size() < 2) continue;
      int camera = -1;
      for (const NodeDescription& n : out.nodes) {
        if (n.kind == NodeKind::Camera && n.name == c.node && camera < 0) camera = n.camera;
      }
      if (camera < 0) continue;
      Track track;
      track.target = TrackTarget::Fov;
      track.camera = camera;
      track.origin = "animation " + Quoted(curve->take) + ", camera " + Quoted(c.node) + " " + curve->property;
      track.values.resize(curve->values.size());
      scene::KeyFloats times(curve->times.size());
      const float targetDistance = out.cameras[static_cast<std::size_t>(camera)].targetDistance;
      double start = 0.0;
      for (const FbxTake& take : facts->takes) {
        if (take.name == curve->take && FromBlendersFirstFrame(take)) start = FileFrameSeconds(fbxRate.value_or(24));
      }
      for (std::size_t k = 0; k < curve->values.size(); ++k) {
        scene::LensStatement s = Statement(c);
        const double v = curve->values[k];
        const double angle = v * base::kRadiansPerDegree;
        if (curve->property == "FocalLength") {
          s.horizontalFov.reset(), s.verticalFov.reset();
          s.focalLength = v;
        } else if (curve->property == "FieldOfViewX" || (curve->property == "FieldOfView" && c.apertureMode == 1)) {
          s.focalLength.reset(), s.verticalFov.reset();
          s.horizontalFov = angle;
        } else {
          s.focalLength.reset(), s.horizontalFov.reset();
          s.verticalFov = angle;
        }
        if (!std::isfinite(v) || v <= 0.0) {
          return Error{track.origin + ": key " + std::to_string(k) + " holds " + std::to_string(v) + ", not a " +
                       (curve->property == "FocalLength" ? "focal length" : "field of view")};
        }
        const scene::Lens lens = scene::LensFromStatement(s, options.defaultAspect, targetDistance);
        track.values[k] = static_cast<float>(lens.horizontalFov);
        times[k] = static_cast<float>(static_cast<double>(curve->times[k]) / kFbxTimePerSecond + start);
      }
      if (seconds.lists.empty() || seconds.lists.back() != times) seconds.lists.push_back(std::move(times));
      seconds.ofTrack.push_back(seconds.lists.size() - 1);
      out.tracks.push_back(std::move(track));
    }
    return {};
  }

  /// A take that leaves an ancestor of a camera still while another take moves it: the camera
  /// flies as that take alone has it, which is rarely what its maker saw. One warning per
  /// camera and ancestor, naming the take that moves it.
  void WarnOfStillAncestors() {
    std::set<std::string> moving;
    for (const auto& [node, channel] : channels) moving.insert(ObjectOf(node));
    std::set<std::string> warned;
    for (const NodeDescription& n : out.nodes) {
      if (n.kind != NodeKind::Camera) continue;
      const std::string camera = ObjectOf(n.name);
      for (int p = n.parent; p >= 0; p = out.nodes[static_cast<std::size_t>(p)].parent) {
        const std::string ancestor = ObjectOf(out.nodes[static_cast<std::size_t>(p)].name);
        if (ancestor == camera || moving.count(ancestor) > 0 || !warned.insert(camera + "/" + ancestor).second) continue;
        const std::string mine = ancestor + "|" + ancestor + "Action";
        std::optional<std::size_t> mover;
        for (std::size_t a = 0; a < infos.size(); ++a) {
          if (std::find(infos[a].nodes.begin(), infos[a].nodes.end(), ancestor) == infos[a].nodes.end()) continue;
          if (!mover || infos[a].name == mine) mover = a;
        }
        if (!mover) continue;
        const std::string take = infos[*mover].name.empty() ? std::to_string(*mover) : infos[*mover].name;
        out.warnings.push_back("camera " + Quoted(camera) + ": its ancestor " + Quoted(ancestor) +
                               " stands still in the animations played, but animation " + Quoted(take) +
                               " moves it; add --animation " + Quoted(take) + " to play both");
      }
    }
  }

  /// An FBX file's TimeSpanStart and TimeSpanStop as the range of a scene without keys, rounded
  /// out to frames. Where keys play they give the range: Blender writes a span of 0 to 1 s
  /// whatever its scene's frames are.
  Status ApplyTimeSpan() {
    if (!facts || !out.tracks.empty() || !facts->spanStart || !facts->spanStop || *facts->spanStop <= *facts->spanStart) {
      return {};
    }
    const auto first = scene::SecondsToTicks(static_cast<float>(*facts->spanStart / kFbxTimePerSecond), out.framesPerSecond);
    const auto last = scene::SecondsToTicks(static_cast<float>(*facts->spanStop / kFbxTimePerSecond), out.framesPerSecond);
    if (!first || !last) {
      return Error{"the file's time span (TimeSpanStart " + std::to_string(*facts->spanStart) + ", TimeSpanStop " +
                   std::to_string(*facts->spanStop) + ") lies beyond the host's time range"};
    }
    out.animationRange = scene::RoundOutToFrames(*first, *last, out.framesPerSecond.TicksPerFrame());
    return {};
  }

  /// The triangles of the mesh nodes, in each node's own frame (the file's axes, as its children's
  /// transforms are), for the plot's terrain. Polygons are cut into fans from their first corner
  /// (exact for the convex faces terrains are made of); points and lines are left out. Refused
  /// beyond scene::kMaxMeshTriangles triangles, counted before anything is copied.
  Status ReadMeshes() {
    std::size_t triangles = 0, vertices = 0;
    for (const auto& [index, node] : meshNodes) {
      for (unsigned m = 0; m < node->mNumMeshes; ++m) {
        if (node->mMeshes[m] >= file.mNumMeshes) continue;
        const aiMesh& mesh = *file.mMeshes[node->mMeshes[m]];
        vertices += mesh.mNumVertices;
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
          if (mesh.mFaces[f].mNumIndices >= 3) triangles += mesh.mFaces[f].mNumIndices - 2;
        }
      }
    }
    if (triangles > scene::kMaxMeshTriangles || vertices > 3 * scene::kMaxMeshTriangles) {
      return Error{"the scene's meshes hold " + std::to_string(triangles) + " triangles and " + std::to_string(vertices) +
                   " vertices, more than " + std::to_string(scene::kMaxMeshTriangles) + " triangles (or " +
                   std::to_string(3 * scene::kMaxMeshTriangles) + " vertices); a terrain this large is not read"};
    }
    for (const auto& [index, node] : meshNodes) {
      scene::MeshGeometry geometry;
      geometry.node = index;
      for (unsigned m = 0; m < node->mNumMeshes; ++m) {
        if (node->mMeshes[m] >= file.mNumMeshes) continue;
        const aiMesh& mesh = *file.mMeshes[node->mMeshes[m]];
        const auto base = static_cast<std::uint32_t>(geometry.positions.size());
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
          const aiVector3D& p = mesh.mVertices[v];
          if (!Finite(p)) {
            return Error{"mesh " + Quoted(mesh.mName.C_Str()) + " of node " + Quoted(node->mName.C_Str()) + ": vertex " +
                         std::to_string(v) + " is not finite"};
          }
          geometry.positions.emplace_back(p.x, p.y, p.z);
        }
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
          const aiFace& face = mesh.mFaces[f];
          for (unsigned k = 2; k < face.mNumIndices; ++k) {
            for (unsigned corner : {face.mIndices[0], face.mIndices[k - 1], face.mIndices[k]}) {
              if (corner >= mesh.mNumVertices) {
                return Error{"mesh " + Quoted(mesh.mName.C_Str()) + " of node " + Quoted(node->mName.C_Str()) + ": face " +
                             std::to_string(f) + " names vertex " + std::to_string(corner) + " of " +
                             std::to_string(mesh.mNumVertices)};
              }
              geometry.indices.push_back(base + corner);
            }
          }
        }
      }
      if (!geometry.indices.empty()) out.meshes.push_back(std::move(geometry));
    }
    return {};
  }

  static aiVector3D ScaleOf(const aiMatrix4x4& m) {
    return {std::hypot(m.a1, m.b1, m.c1), std::hypot(m.a2, m.b2, m.c2), std::hypot(m.a3, m.b3, m.c3)};
  }

  Point3 Translation(const NodeFrame& f, const aiVector3D& v) const {
    return f.root ? world.Point(v) : Point3(v.x, v.y, v.z);
  }
  /// q is normalized.
  Quat Rotation(const NodeFrame& f, const Quat& q) const {
    const Quat r = f.turn * q;
    return f.root ? world.axes.RotationToHost(r.x, r.y, r.z, r.w) : r;
  }
  Point3 Scale(const NodeFrame& f, const aiVector3D& v) const {
    const float s[3] = {v.x, v.y, v.z};
    const double k = f.root ? world.scale : 1.0;
    return {static_cast<float>(s[f.scaleFrom[0]] * k), static_cast<float>(s[f.scaleFrom[1]] * k),
            static_cast<float>(s[f.scaleFrom[2]] * k)};
  }

  /// The node's rest transform, split into translation, rotation and scale (a mirror goes into the
  /// x scale; a shear cannot be kept and is said so).
  Status SetTransform(const aiMatrix4x4& m, const std::string& name, const NodeFrame& frame, NodeDescription& d) {
    const Point3 c0(m.a1, m.b1, m.c1), c1(m.a2, m.b2, m.c2), c2(m.a3, m.b3, m.c3);
    const aiVector3D t(m.a4, m.b4, m.c4);
    if (!Finite(t) || !std::isfinite(c0.Length() + c1.Length() + c2.Length())) {
      return Error{"node " + Quoted(name) + ": its transform is not finite"};
    }
    float sx = c0.Length(), sy = c1.Length(), sz = c2.Length();
    if (DotProd(CrossProd(c0, c1), c2) < 0.0f) sx = -sx;
    Quat rotation;
    if (sx != 0.0f && sy != 0.0f && sz != 0.0f) {
      const Point3 r0 = c0 / sx, r1 = c1 / sy, r2 = c2 / sz;
      const float shear = std::max({std::fabs(DotProd(r0, r1)), std::fabs(DotProd(r0, r2)), std::fabs(DotProd(r1, r2))});
      if (shear > 1e-4f) {
        out.warnings.push_back("node " + Quoted(name) + ": its transform shears, which the host cannot hold; the shear is left out");
      }
      // A host Matrix3's rows are the columns of the column-vector matrix.
      rotation = Quat(Matrix3(r0, r1, r2, Point3()));
      rotation.Normalize();
    }
    d.translation = Translation(frame, t);
    d.rotation = Rotation(frame, rotation);
    d.scale = Scale(frame, aiVector3D(sx, sy, sz));
    if (!Finite(d.translation) || !Finite(d.scale)) return Error{"node " + Quoted(name) + ": " + kBeyondFloat};
    return {};
  }

  Status ReadTracks() {
    for (const auto& [name, channel] : channels) {
      const auto node = nodeOf.find(name);
      if (node == nodeOf.end()) {
        out.warnings.push_back(channel.label + ": no node " + Quoted(name) + " in the scene; its channel is not applied");
        continue;
      }
      const int index = node->second;
      const NodeFrame& frame = frames[static_cast<std::size_t>(index)];
      NodeDescription& d = out.nodes[static_cast<std::size_t>(index)];
      const aiNodeAnim& keys = *channel.keys;
      const std::string origin = channel.label + ", node " + Quoted(name);
      Status st = AddTrack(TrackTarget::Translation, index, channel, origin + " position",
                           std::span<const aiVectorKey>(keys.mPositionKeys, keys.mNumPositionKeys), d.translation,
                           [&](const aiVectorKey& k, float* v) -> bool {
                             if (!Finite(k.mValue)) return false;
                             const Point3 p = Translation(frame, k.mValue);
                             v[0] = p.x, v[1] = p.y, v[2] = p.z;
                             return Finite(p);
                           });
      if (!st) return st;
      st = AddTrack(TrackTarget::Rotation, index, channel, origin + " rotation",
                    std::span<const aiQuatKey>(keys.mRotationKeys, keys.mNumRotationKeys), d.rotation,
                    [&](const aiQuatKey& k, float* v) -> bool {
                      const aiQuaternion& q = k.mValue;
                      const double len = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
                      if (!std::isfinite(len) || len < 1e-12) return false;
                      const Quat h = Rotation(frame, Quat(float(q.x / len), float(q.y / len), float(q.z / len), float(q.w / len)));
                      v[0] = h.x, v[1] = h.y, v[2] = h.z, v[3] = h.w;
                      return true;
                    });
      if (!st) return st;
      st = AddTrack(TrackTarget::Scale, index, channel, origin + " scale",
                    std::span<const aiVectorKey>(keys.mScalingKeys, keys.mNumScalingKeys), d.scale,
                    [&](const aiVectorKey& k, float* v) -> bool {
                      if (!Finite(k.mValue)) return false;
                      const Point3 s = Scale(frame, k.mValue);
                      v[0] = s.x, v[1] = s.y, v[2] = s.z;
                      return Finite(s);
                    });
      if (!st) return st;
    }
    if (collada) verticalFovTracks = AddFovTracks(*collada, colladaCameraOf, out, seconds);
    return {};
  }

  /// One kind of key of a channel as a track, its times in seconds. A lone key (assimp fills a
  /// kind the file does not animate with one key of the rest value) sets the rest value instead,
  /// so that it neither makes a track nor pulls the key range to its time.
  template <class Key, class Rest, class Convert>
  Status AddTrack(TrackTarget target, int node, const Channel& channel, const std::string& origin,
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
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (!convert(keys[kept[i]], track.values.data() + i * comps)) {
        return Error{origin + ": key " + std::to_string(kept[i]) + " is not a finite " +
                     (target == TrackTarget::Rotation ? "rotation" : "vector") + " (or " + kBeyondFloat + ")"};
      }
    }
    if (kept.size() == 1) {
      SetRest(rest, track.values.data());
      return {};
    }
    scene::KeyFloats times(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) times[i] = secondsOf(kept[i]);
    // The kinds of a channel usually share their times: one list for them.
    if (seconds.lists.empty() || seconds.lists.back() != times) seconds.lists.push_back(std::move(times));
    seconds.ofTrack.push_back(seconds.lists.size() - 1);
    out.tracks.push_back(std::move(track));
    return {};
  }

  static void SetRest(Point3& p, const float* v) { p = Point3(v[0], v[1], v[2]); }
  static void SetRest(Quat& q, const float* v) { q = Quat(v[0], v[1], v[2], v[3]); }

  const aiScene& file;
  const FileKind kind;
  const std::span<const std::uint8_t> content;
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
  WorldChange world;
  bool rootFolded = false;
  std::optional<int> fbxRate;
  std::map<std::string, int> nodeOf;        ///< the first node of each name, as assimp finds channels' nodes
  std::vector<NodeFrame> frames;            ///< per out.nodes
  std::vector<std::pair<int, const aiNode*>> meshNodes;  ///< out.nodes index, for ReadMeshes
  SceneDescription out;
  scene::KeyTimeLists seconds;
};

} // namespace

std::string Mention(const std::string& name) {
  return name == formats::Source{"-", std::nullopt}.Name() ? name : Quoted(name);
}

Result<SceneDescription> ReadScene(std::span<const std::uint8_t> file, FileKind kind, const std::string& name,
                                   const formats::ReadOptions& options) {
  const char* extension = kind == FileKind::Fbx ? "fbx" : "dae";
  Assimp::Importer importer;
  const OneImporter only(importer, extension);
  // Pivots stay as helper nodes: without them assimp leaves channels that name removed nodes and
  // a file's animation is silently lost.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, true);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_TEXTURES, false);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_MATERIALS, false);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_EMBEDDED_TEXTURES_LEGACY_NAMING, false);
  // assimp turns its own faults into an error string; what escapes it is caught here.
  try {
    // The file's own facts first: FBX's refuse arrays that lie about their size before assimp
    // allocates what they claim; Collada's animations are read from the file, not by assimp.
    std::optional<FbxFacts> facts;
    if (kind == FileKind::Fbx) {
      auto read = ReadFbxFacts(file);
      if (!read) return Error{Mention(name) + " could not be read: " + read.error().message};
      facts = std::move(*read);
    }
    std::optional<ColladaFacts> collada;
    std::span<const std::uint8_t> forAssimp = file;
    if (kind == FileKind::Collada) {
      auto read = ReadColladaFacts(file, options.animations);
      if (!read) return Error{Mention(name) + " could not be read: " + read.error().message};
      collada = std::move(*read);
      if (!collada->forAssimp.empty()) forAssimp = collada->forAssimp;
    }
    const aiScene* s = importer.ReadFileFromMemory(forAssimp.data(), forAssimp.size(), 0, extension);
    if (!s || !s->mRootNode) {
      const std::string why = importer.GetErrorString();
      return Error{Mention(name) + " could not be read: " + (why.empty() ? std::string("assimp gives no scene") : why)};
    }
    auto description = Reader(*s, kind, file, options, facts ? &*facts : nullptr, collada ? &*collada : nullptr).Read();
    if (!description) return description.error().In(name);
    if (description->cameras.empty()) return NoCamera(*s, name);
    return description;
  } catch (const std::bad_alloc&) {
    return Error{Mention(name) + " could not be read: the reader ran out of memory"};
  } catch (const std::exception& e) {
    return Error{Mention(name) + " could not be read: " + e.what()};
  }
}

} // namespace assimp
