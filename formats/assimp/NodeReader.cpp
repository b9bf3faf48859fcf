/*
 * Flattens the scene's node tree into a list of descriptions, parents before their children, with
 * a stack of its own instead of recursion. Cameras and lights are first gathered by name, since
 * nodes are matched to them by name during the walk. The walk also records what the track and mesh
 * steps look up later. The node and frame lists grow together, so one index serves both.
 */
#include "formats/assimp/NodeReader.h"

#include <set>

#include "formats/assimp/CameraPlacement.h"
#include "formats/assimp/NodeTransform.h"
#include "formats/assimp/ReadContext.h"

namespace assimp::reader {
namespace {

using base::Status;
using scene::NodeDescription;
using scene::NodeKind;

/// A pivot helper that assimp also bakes into the keys of the node it belongs to: with pivots
/// preserved, a channel on the node itself already holds its pre- and post-rotation, and the
/// helpers "<node>_$AssimpFbx$_PreRotation" and "_PostRotation" above it would apply them twice.
bool BakedIntoKeys(const ReadContext& context, const std::string& name) {
  const std::size_t mark = name.find(kHelperMark);
  // For "Arm_$AssimpFbx$_PreRotation" the owner is "Arm": the helper is dropped only if "Arm" has
  // a channel and the helper has none of its own.
  if (mark == std::string::npos || context.channels.count(name) > 0) return false;
  const std::string_view part = std::string_view(name).substr(mark + kHelperMark.size());
  return (part == "PreRotation" || part == "PostRotation") && context.channels.count(name.substr(0, mark)) > 0;
}

} // namespace

Status ReadNodes(ReadContext& context) {
  const aiScene& file = context.file;
  auto& out = context.out;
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
  // A folded root gives no description and its children become roots, but it still uses up index
  // 0, so sourceIndex counts it.
  if (context.rootFolded) {
    ++fileIndex;
    // Pushed last to first, so that the first child is popped first.
    for (unsigned c = top.mNumChildren; c-- > 0;) stack.push_back({top.mChildren[c], -1});
  } else {
    stack.push_back({&top, -1});
  }
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    const aiNode& node = *p.node;
    const std::string name = node.mName.C_Str();
    // A dropped helper hands on its own parent, so its children hang from the nearest node kept,
    // or become roots.
    int self = p.parent;
    if (!BakedIntoKeys(context, name)) {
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
        auto placed = PlaceCamera(context, *file.mCameras[camera->second], camera->second, node, d, frame);
        if (!placed) return placed.error();
        cameraChild = std::move(*placed);
        // Erased so that a later node of the same name does not get this camera again, and what
        // remains after the walk is on no node.
        cameraOf.erase(camera);
      }
      if (Status st = SetTransform(context, node.mTransformation, name, frame, d); !st) return st;
      if (context.options.meshes && node.mNumMeshes > 0) context.meshNodes.emplace_back(self, &node);
      context.nodeOf.emplace(name, self);
      context.frames.push_back(frame);
      out.nodes.push_back(std::move(d));
      if (cameraChild) {
        cameraChild->parent = self;
        // A plain frame for the camera's child keeps frames in step with out.nodes.
        context.frames.push_back(NodeFrame{});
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

} // namespace assimp::reader
