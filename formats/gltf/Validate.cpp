#include "formats/gltf/Validate.h"

#include "formats/gltf/TinyGltf.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/gltf/Accessors.h"

namespace gltf {
namespace {

std::string Label(const char* kind, std::size_t i) { return std::string(kind) + " " + std::to_string(i); }

/// Checks that `index` names one of `size` objects; optional references pass -1.
Status Ref(const std::string& owner, const char* field, int index, std::size_t size, const char* kind,
           bool optional = true) {
  if (optional && index == -1) return {};
  if (index < 0 || static_cast<std::size_t>(index) >= size) {
    return Error{owner + ": " + field + " " + std::to_string(index) + " does not exist (the file has " +
                 std::to_string(size) + " " + kind + ")"};
  }
  return {};
}

#define TRY(expr)                                                                                                      \
  do {                                                                                                                 \
    if (Status s_ = (expr); !s_) return s_;                                                                            \
  } while (0)

Status CheckNodes(const tinygltf::Model& m, const nlohmann::ordered_json& json) {
  const std::size_t n = m.nodes.size();
  std::vector<int> parent(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    const tinygltf::Node& node = m.nodes[i];
    const std::string owner = Label("node", i);
    TRY(Ref(owner, "camera", node.camera, m.cameras.size(), "cameras"));
    TRY(Ref(owner, "mesh", node.mesh, m.meshes.size(), "meshes"));
    TRY(Ref(owner, "skin", node.skin, m.skins.size(), "skins"));
    for (int c : node.children) {
      TRY(Ref(owner, "child", c, n, "nodes", false));
      if (parent[static_cast<std::size_t>(c)] != -1) {
        return Error{owner + ": child " + std::to_string(c) + " is already a child of node " +
                     std::to_string(parent[static_cast<std::size_t>(c)])};
      }
      parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
    }
    const auto bad = [&](const std::vector<double>& v, std::size_t len) {
      if (!v.empty() && v.size() != len) return true;
      for (double d : v) if (!std::isfinite(d)) return true;
      return false;
    };
    if (bad(node.translation, 3) || bad(node.rotation, 4) || bad(node.scale, 3) || bad(node.matrix, 16)) {
      return Error{owner + ": translation, rotation, scale or matrix has the wrong length or a value that is not finite"};
    }
    const nlohmann::ordered_json* lights = nullptr;
    if (json.contains("nodes") && json["nodes"].is_array() && i < json["nodes"].size()) {
      const auto& jn = json["nodes"][i];
      if (jn.is_object() && jn.contains("extensions") && jn["extensions"].is_object() &&
          jn["extensions"].contains("KHR_lights_punctual")) {
        lights = &jn["extensions"]["KHR_lights_punctual"];
      }
    }
    if (lights && lights->is_object() && lights->contains("light")) {
      const auto& l = (*lights)["light"];
      if (!l.is_number_integer()) return Error{owner + ": KHR_lights_punctual light is not an index"};
      TRY(Ref(owner, "light", l.get<int>(), m.lights.size(), "lights", false));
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
    if (state[at] == kOnWalk && parent[at] != -1) {
      return Error{Label("node", at) + " is its own ancestor: the node hierarchy has a cycle"};
    }
    for (std::size_t w : walk) state[w] = kReachesRoot;
  }
  for (std::size_t s = 0; s < m.scenes.size(); ++s) {
    std::vector<bool> seen(n, false);
    for (int r : m.scenes[s].nodes) {
      TRY(Ref(Label("scene", s), "node", r, n, "nodes", false));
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
  if (m.defaultScene != -1 || !m.scenes.empty()) {
    TRY(Ref("the file", "scene", m.defaultScene, m.scenes.size(), "scenes"));
  }
  return {};
}

Status CheckMeshes(const tinygltf::Model& m) {
  for (std::size_t i = 0; i < m.meshes.size(); ++i) {
    for (std::size_t p = 0; p < m.meshes[i].primitives.size(); ++p) {
      const tinygltf::Primitive& prim = m.meshes[i].primitives[p];
      const std::string owner = Label("mesh", i) + " primitive " + std::to_string(p);
      for (const auto& [name, accessor] : prim.attributes) {
        TRY(Ref(owner, ("attribute " + name).c_str(), accessor, m.accessors.size(), "accessors", false));
      }
      TRY(Ref(owner, "indices", prim.indices, m.accessors.size(), "accessors"));
      TRY(Ref(owner, "material", prim.material, m.materials.size(), "materials"));
      for (const auto& target : prim.targets) {
        for (const auto& [name, accessor] : target) {
          TRY(Ref(owner, ("morph target " + name).c_str(), accessor, m.accessors.size(), "accessors", false));
        }
      }
    }
  }
  for (std::size_t i = 0; i < m.skins.size(); ++i) {
    const std::string owner = Label("skin", i);
    TRY(Ref(owner, "inverseBindMatrices", m.skins[i].inverseBindMatrices, m.accessors.size(), "accessors"));
    TRY(Ref(owner, "skeleton", m.skins[i].skeleton, m.nodes.size(), "nodes"));
    for (int j : m.skins[i].joints) TRY(Ref(owner, "joint", j, m.nodes.size(), "nodes", false));
  }
  return {};
}

Status CheckMaterials(const tinygltf::Model& m) {
  for (std::size_t i = 0; i < m.materials.size(); ++i) {
    const tinygltf::Material& mat = m.materials[i];
    const std::string owner = Label("material", i);
    const std::size_t t = m.textures.size();
    TRY(Ref(owner, "baseColorTexture", mat.pbrMetallicRoughness.baseColorTexture.index, t, "textures"));
    TRY(Ref(owner, "metallicRoughnessTexture", mat.pbrMetallicRoughness.metallicRoughnessTexture.index, t, "textures"));
    TRY(Ref(owner, "normalTexture", mat.normalTexture.index, t, "textures"));
    TRY(Ref(owner, "occlusionTexture", mat.occlusionTexture.index, t, "textures"));
    TRY(Ref(owner, "emissiveTexture", mat.emissiveTexture.index, t, "textures"));
  }
  for (std::size_t i = 0; i < m.textures.size(); ++i) {
    TRY(Ref(Label("texture", i), "source", m.textures[i].source, m.images.size(), "images"));
    TRY(Ref(Label("texture", i), "sampler", m.textures[i].sampler, m.samplers.size(), "samplers"));
  }
  for (std::size_t i = 0; i < m.images.size(); ++i) {
    TRY(Ref(Label("image", i), "bufferView", m.images[i].bufferView, m.bufferViews.size(), "bufferViews"));
  }
  return {};
}

Status CheckCameras(const tinygltf::Model& m) {
  for (std::size_t i = 0; i < m.cameras.size(); ++i) {
    const tinygltf::Camera& c = m.cameras[i];
    const std::string owner = Label("camera", i);
    if (c.type == "perspective") {
      const auto& p = c.perspective;
      if (!(p.yfov > 0.0 && p.yfov < M_PI)) {
        return Error{owner + ": yfov " + std::to_string(p.yfov) + " is not between 0 and pi"};
      }
      if (!(p.aspectRatio >= 0.0 && std::isfinite(p.aspectRatio))) {
        return Error{owner + ": aspectRatio " + std::to_string(p.aspectRatio) + " is not a positive number"};
      }
    } else if (c.type == "orthographic") {
      const auto& o = c.orthographic;
      if (!(std::isfinite(o.xmag) && std::isfinite(o.ymag) && o.xmag != 0.0 && o.ymag != 0.0)) {
        return Error{owner + ": xmag and ymag must be finite and not zero"};
      }
    } else {
      return Error{owner + ": type '" + c.type + "' is neither perspective nor orthographic"};
    }
  }
  return {};
}

Status CheckAnimationSamplers(const tinygltf::Model& m) {
  for (std::size_t i = 0; i < m.animations.size(); ++i) {
    for (std::size_t s = 0; s < m.animations[i].samplers.size(); ++s) {
      const auto& sampler = m.animations[i].samplers[s];
      const std::string owner = Label("animation", i) + " sampler " + std::to_string(s);
      TRY(Ref(owner, "input", sampler.input, m.accessors.size(), "accessors", false));
      TRY(Ref(owner, "output", sampler.output, m.accessors.size(), "accessors", false));
    }
  }
  return {};
}

} // namespace

Status ValidateModel(const tinygltf::Model& model, const nlohmann::ordered_json& json) {
  for (std::size_t i = 0; i < model.bufferViews.size(); ++i) {
    const tinygltf::BufferView& bv = model.bufferViews[i];
    TRY(Ref(Label("bufferView", i), "buffer", bv.buffer, model.buffers.size(), "buffers", false));
    const std::size_t size = model.buffers[static_cast<std::size_t>(bv.buffer)].data.size();
    if (bv.byteOffset > size || bv.byteLength > size - bv.byteOffset) {
      return Error{Label("bufferView", i) + ": bytes " + std::to_string(bv.byteOffset) + " to " +
                   std::to_string(bv.byteOffset + bv.byteLength) + " run past the end of buffer " +
                   std::to_string(bv.buffer) + " (" + std::to_string(size) + " bytes)"};
    }
  }
  for (std::size_t i = 0; i < model.accessors.size(); ++i) {
    TRY(CheckAccessor(model, static_cast<int>(i)));
  }
  TRY(CheckNodes(model, json));
  TRY(CheckMeshes(model));
  TRY(CheckMaterials(model));
  TRY(CheckCameras(model));
  TRY(CheckAnimationSamplers(model));
  return {};
}

} // namespace gltf
