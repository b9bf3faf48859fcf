/*
 * Checks a loaded model in a fixed order, buffer views, accessors, node hierarchy, then cameras,
 * and returns the first fault found as an Error, so later checks run only on a model that passed
 * the earlier ones. The indices stored in the model are used here without a range check, so they
 * must have been verified beforehand. The model is only read, never changed.
 */
#include "formats/gltf/Validate.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Angles.h"
#include "formats/gltf/Accessors.h"

namespace gltf {
namespace {

std::string Label(const char* kind, std::size_t i) { return std::string(kind) + " " + std::to_string(i); }

// Returns from the enclosing function when expr yields a failed Status. The do/while makes the
// macro a single statement, so it can stand under an if without braces.
#define TRY(expr)                                                                                                      \
  do {                                                                                                                 \
    if (Status s_ = (expr); !s_) return s_;                                                                            \
  } while (0)

// The first pass fills parent, with -1 meaning root; the cycle and scene passes both rely on it
// being complete.
Status CheckNodes(const Model& m) {
  const std::size_t n = m.nodes.size();
  std::vector<int> parent(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    const Node& node = m.nodes[i];
    const std::string owner = Label("node", i);
    for (int c : node.children) {
      // Also catches a child listed twice by the same node, in which case the message names that
      // node as the existing parent.
      if (parent[static_cast<std::size_t>(c)] != -1) {
        return Error{owner + ": child " + std::to_string(c) + " is already a child of node " +
                     std::to_string(parent[static_cast<std::size_t>(c)])};
      }
      parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
    }
  }
  // Every node has one parent at most, so a cycle is a parent chain that comes back onto itself.
  // Each chain is walked once (nodes already known to reach a root end the walk), which keeps a
  // long chain of nodes from costing its length squared.
  enum : std::uint8_t { kUnseen, kOnWalk, kReachesRoot };
  std::vector<std::uint8_t> state(n, kUnseen);
  std::vector<std::size_t> walk;
  for (std::size_t i = 0; i < n; ++i) {
    walk.clear();
    std::size_t at = i;
    while (state[at] == kUnseen) {
      state[at] = kOnWalk;
      walk.push_back(at);
      if (parent[at] == -1) break;
      at = static_cast<std::size_t>(parent[at]);
    }
    // The walk stops at a root, at a node an earlier walk cleared, or at a node of this same walk.
    // Only the last is a cycle; the parent test excludes a root, which is also still kOnWalk. With
    // 0 and 1 as each other's parent, the walk from 0 marks both and comes back to 0.
    if (state[at] == kOnWalk && parent[at] != -1) {
      return Error{Label("node", at) + " is its own ancestor: the node hierarchy has a cycle"};
    }
    for (std::size_t w : walk) state[w] = kReachesRoot;
  }
  for (std::size_t s = 0; s < m.scenes.size(); ++s) {
    // Made anew for each scene, so two scenes may share a root.
    std::vector<bool> seen(n, false);
    for (int r : m.scenes[s].nodes) {
      if (parent[static_cast<std::size_t>(r)] != -1) {
        return Error{Label("scene", s) + ": node " + std::to_string(r) + " is not a root node (its parent is node " +
                     std::to_string(parent[static_cast<std::size_t>(r)]) + ")"};
      }
      if (seen[static_cast<std::size_t>(r)]) {
        return Error{Label("scene", s) + ": node " + std::to_string(r) + " is listed twice"};
      }
      seen[static_cast<std::size_t>(r)] = true;
    }
  }
  return {};
}

Status CheckCameras(const Model& m) {
  for (std::size_t i = 0; i < m.cameras.size(); ++i) {
    const Camera& c = m.cameras[i];
    const std::string owner = Label("camera", i);
    if (c.perspective) {
      const auto& p = c.persp;
      // Written as a negated range so that NaN, which fails every comparison, is rejected too.
      if (!(p.yfov > 0.0 && p.yfov < base::kPi)) {
        return Error{owner + ": yfov " + std::to_string(p.yfov) + " is not between 0 and pi"};
      }
      if (!(p.aspectRatio >= 0.0 && std::isfinite(p.aspectRatio))) {
        return Error{owner + ": aspectRatio " + std::to_string(p.aspectRatio) + " is not a positive number"};
      }
    } else {
      const auto& o = c.ortho;
      if (!(std::isfinite(o.xmag) && std::isfinite(o.ymag) && o.xmag != 0.0 && o.ymag != 0.0)) {
        return Error{owner + ": xmag and ymag must be finite and not zero"};
      }
    }
  }
  return {};
}

} // namespace

Status ValidateModel(const Model& model) {
  for (std::size_t i = 0; i < model.bufferViews.size(); ++i) {
    const BufferView& bv = model.bufferViews[i];
    const std::size_t size = model.buffers[static_cast<std::size_t>(bv.buffer)].data.size();
    // Comparing with size - byteOffset avoids a sum that could wrap, and the first test keeps that
    // difference from going below zero. For 100 bytes, offset 60 and length 50 fail, as 50 > 40.
    if (bv.byteOffset > size || bv.byteLength > size - bv.byteOffset) {
      return Error{Label("bufferView", i) + ": bytes " + std::to_string(bv.byteOffset) + " to " +
                   std::to_string(bv.byteOffset + bv.byteLength) + " run past the end of buffer " +
                   std::to_string(bv.buffer) + " (" + std::to_string(size) + " bytes)"};
    }
  }
  for (std::size_t i = 0; i < model.accessors.size(); ++i) {
    TRY(CheckAccessor(model, static_cast<int>(i)));
  }
  TRY(CheckNodes(model));
  TRY(CheckCameras(model));
  return {};
}

} // namespace gltf
