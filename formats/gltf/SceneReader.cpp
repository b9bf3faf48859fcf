/*
 * Builds a SceneDescription in the host's terms from a Document whose references have been
 * checked. ReadScene walks the node hierarchy first, giving each reached node a place in
 * scene.nodes and each camera node a camera of its own. The maps from file indices to these
 * places, filled during the walk, are what the animation step needs, so it must come after. Key
 * times are applied next, and field-of-view tracks are converted last, using the aspect of their
 * cameras.
 */
#include "formats/gltf/SceneReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/gltf/AnimationReader.h"
#include "formats/gltf/MeshReader.h"
#include "scene/Axes.h"
#include "scene/CameraFov.h"
#include "scene/FovTrack.h"
#include "scene/FrameRate.h"
#include "host/geometry/Matrix3.h"

namespace gltf {
namespace {

using json = nlohmann::ordered_json;

/// The node's local transform from its TRS properties or its matrix (column-major, decomposed
/// with a negative determinant put into the x scale).
void LocalTransform(const gltf::Node& node, NodeDescription& out) {
  // A matrix wins: when there is one, the TRS members are not looked at.
  if (node.matrix.size() == 16) {
    const auto& m = node.matrix;
    const Point3 c0(m[0], m[1], m[2]), c1(m[4], m[5], m[6]), c2(m[8], m[9], m[10]);
    out.translation = Point3(m[12], m[13], m[14]);
    float sx = c0.Length(), sy = c1.Length(), sz = c2.Length();
    // The sign of the triple product is that of the determinant. For columns (1,0,0), (0,1,0),
    // (0,0,-2) it is -2, so the scale becomes (-1,1,2) and the rotation a half turn about Y, which
    // together give the same matrix.
    if (DotProd(CrossProd(c0, c1), c2) < 0.0f) sx = -sx;
    out.scale = Point3(sx, sy, sz);
    // A zero scale would mean dividing by zero and leaves no direction to recover, so the rotation
    // keeps its initial value.
    if (sx != 0.0f && sy != 0.0f && sz != 0.0f) {
      // A host Matrix3's rows are the columns of the column-vector matrix.
      out.rotation = Quat(Matrix3(c0 / sx, c1 / sy, c2 / sz, Point3()));
    }
    return;
  }
  if (node.translation.size() == 3) out.translation = Point3(node.translation[0], node.translation[1], node.translation[2]);
  if (node.scale.size() == 3) out.scale = Point3(node.scale[0], node.scale[1], node.scale[2]);
  if (node.rotation.size() == 4) {
    const auto& r = node.rotation;
    const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    // Normalizes, so (0,0,0,2) becomes (0,0,0,1). A quaternion of nearly zero length has no
    // direction and is ignored.
    if (len > 1e-12) {
      out.rotation = Quat(static_cast<float>(r[0] / len), static_cast<float>(r[1] / len),
                          static_cast<float>(r[2] / len), static_cast<float>(r[3] / len));
    }
  }
}

// Accepts any kind of value, because extras need not be an object.
const json* Member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  const auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

/// The i-th object of a top-level array of the JSON, or null.
const json* FileObject(const json& doc, const char* list, std::size_t i) {
  const json* l = Member(doc, list);
  return l && l->is_array() && i < l->size() ? &(*l)[i] : nullptr;
}

// The target distance is settled first, since the orthographic field of view is computed from it.
CameraDescription MakeCamera(const Model& m, const json& doc, int index, const ReadOptions& options) {
  const Camera& c = m.cameras[static_cast<std::size_t>(index)];
  CameraDescription cam;
  cam.sourceIndex = index;
  if (const json* obj = FileObject(doc, "cameras", static_cast<std::size_t>(index))) {
    const json* extras = Member(*obj, "extras");
    const json* d = extras ? Member(*extras, "targetDistance") : nullptr;
    // Anything but a finite positive number is ignored without an error, and the initial distance
    // stays.
    if (d && d->is_number() && std::isfinite(d->get<double>()) && d->get<double>() > 0.0) {
      cam.targetDistance = d->get<float>();
    }
  }
  if (c.perspective) {
    cam.aspect = static_cast<float>(c.persp.aspectRatio > 0.0 ? c.persp.aspectRatio : options.defaultAspect);
    cam.aspectStated = c.persp.aspectRatio > 0.0;
    // The file states the vertical angle, so the aspect must be set before this conversion to the
    // horizontal one.
    cam.fov = static_cast<float>(HorizontalFov(c.persp.yfov, cam.aspect));
  } else {
    // An orthographic view xmag wide on each side: the field of view that is as wide at the
    // target distance.
    cam.perspective = false;
    cam.aspect = static_cast<float>(std::fabs(c.ortho.xmag / c.ortho.ymag));
    // With xmag 5 and a target distance of 5 this is 2 * atan(1), or 90 degrees.
    cam.fov = static_cast<float>(2.0 * std::atan(std::fabs(c.ortho.xmag) / cam.targetDistance));
  }
  return cam;
}

// A node that has several of these gets one kind, in the order camera, mesh, light. A node with
// none of them becomes a Helper, so that its transform and children are kept.
NodeKind KindOf(const gltf::Node& node) {
  if (node.camera >= 0) return NodeKind::Camera;
  if (node.mesh >= 0) return NodeKind::Mesh;
  if (node.light >= 0) return NodeKind::Light;
  return NodeKind::Helper;
}

/// The scene's root nodes: the default scene's, scene 0's, or every node without a parent.
std::vector<int> SceneRoots(const Model& m) {
  if (!m.scenes.empty()) {
    return m.scenes[static_cast<std::size_t>(m.defaultScene >= 0 ? m.defaultScene : 0)].nodes;
  }
  std::vector<bool> isChild(m.nodes.size(), false);
  for (const auto& n : m.nodes) for (int c : n.children) isChild[static_cast<std::size_t>(c)] = true;
  std::vector<int> roots;
  for (std::size_t i = 0; i < m.nodes.size(); ++i) if (!isChild[i]) roots.push_back(static_cast<int>(i));
  return roots;
}

} // namespace

Result<SceneDescription> ReadScene(const Document& doc, const ReadOptions& options) {
  const Model& m = doc.model;
  if (Status s = CheckRequestedRate(options.framesPerSecond); !s) return s.error();
  SceneDescription scene;
  if (const auto asset = doc.json.find("asset"); asset != doc.json.end() && asset->is_object()) {
    const auto generator = asset->find("generator");
    if (generator != asset->end() && generator->is_string()) scene.generator = generator->get<std::string>();
  }
  // Maps a file node to its place in scene.nodes; -1 stays for nodes that the chosen scene does
  // not reach.
  std::vector<int> nodeIndex(m.nodes.size(), -1);
  // Lists the scene cameras made from each file camera: nodes that share one camera get a
  // description each.
  std::vector<std::vector<int>> cameraUsers(m.cameras.size());

  // Depth first, children in file order; the hierarchy was checked to be a forest.
  std::vector<std::pair<int, int>> stack; // (file node, parent in scene.nodes)
  const std::vector<int> roots = SceneRoots(m);
  // Pushed in reverse, because the stack gives back the last entry first: for roots 0 and 1, node
  // 0 is taken first.
  for (auto r = roots.rbegin(); r != roots.rend(); ++r) stack.emplace_back(*r, -1);
  while (!stack.empty()) {
    const auto [file, parent] = stack.back();
    stack.pop_back();
    const gltf::Node& node = m.nodes[static_cast<std::size_t>(file)];
    NodeDescription d;
    d.sourceIndex = file;
    d.parent = parent;
    d.name = node.name.empty() ? "node" + std::to_string(file) : node.name;
    d.kind = KindOf(node);
    LocalTransform(node, d);
    // Roots alone are turned to the host's axes. A child's transform is relative to its parent, so
    // it gets the turn through its root, and turning it again would apply it twice.
    if (parent < 0) {
      d.translation = kYUp.PointToHost(d.translation.x, d.translation.y, d.translation.z);
      d.rotation = kYUp.RotationToHost(d.rotation.x, d.rotation.y, d.rotation.z, d.rotation.w);
    }
    if (d.kind == NodeKind::Camera) {
      d.camera = static_cast<int>(scene.cameras.size());
      cameraUsers[static_cast<std::size_t>(node.camera)].push_back(d.camera);
      scene.cameras.push_back(MakeCamera(m, doc.json, node.camera, options));
    }
    // Taken before the push, so it is the index d will have. Children are stacked with it
    // afterwards, so a parent always precedes them in scene.nodes.
    const int self = static_cast<int>(scene.nodes.size());
    nodeIndex[static_cast<std::size_t>(file)] = self;
    scene.nodes.push_back(std::move(d));
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.emplace_back(*c, self);
  }

  if (options.meshes) {
    if (Status s = ReadMeshes(doc, scene); !s) return s.error();
  }

  KeyTimeLists seconds;
  if (Status s = ReadAnimations(doc, options, nodeIndex, cameraUsers, scene, seconds); !s) return s.error();

  if (Status s = ApplyKeyTimes(scene, seconds, options.framesPerSecond); !s) return s.error();
  const int tpf = scene.framesPerSecond.TicksPerFrame();
  // yfov tracks come in vertical angles; the host keeps horizontal ones.
  std::size_t approximateFov = 0;
  std::string firstApproximate;
  for (Track& track : scene.tracks) {
    // Other tracks stop at the first test and are not converted. A false result from the
    // conversion counts the track as approximate.
    if (track.target == TrackTarget::Fov &&
        !ConvertFovTrack(track, scene.cameras[static_cast<std::size_t>(track.camera)].aspect, tpf)) {
      if (approximateFov++ == 0) firstApproximate = track.origin;
    }
  }
  // One warning covers all such tracks: a single one is named by its origin, several are given as
  // a count.
  if (approximateFov > 0) {
    const std::string frames = std::to_string(kMaxFovFrames);
    scene.warnings.push_back(
        approximateFov == 1
            ? firstApproximate + ": the field of view spans more than " + frames +
                  " frames and is keyed at the file's keys only; between them it is approximate"
            : std::to_string(approximateFov) + " field-of-view tracks span more than " + frames +
                  " frames and are keyed at the file's keys only; between their keys they are approximate");
  }
  return scene;
}

} // namespace gltf
