#include "formats/gltf/SceneWriter.h"

#include "formats/gltf/TinyGltf.h"

#include <cmath>
#include <cstring>
#include <system_error>

#include "runtime/util/AtomicWrite.h"
#include "formats/gltf/Base64.h"
#include "formats/gltf/Glb.h"

namespace gltf {
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

constexpr int kFloat = 5126;

json& ArrayMember(json& doc, const char* key) {
  if (!doc.contains(key) || !doc[key].is_array()) doc[key] = json::array();
  return doc[key];
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

/// The files the document refers to by relative URI: buffers and images that are not data URIs.
/// skipBuffer0: buffer 0 moves into the binary chunk and needs its file no more.
std::vector<std::string> ExternalUris(const json& doc, bool skipBuffer0) {
  std::vector<std::string> uris;
  for (const char* kind : {"buffers", "images"}) {
    if (!doc.contains(kind) || !doc[kind].is_array()) continue;
    const json& list = doc[kind];
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (skipBuffer0 && i == 0 && std::strcmp(kind, "buffers") == 0) continue;
      if (list[i].is_object() && list[i].contains("uri") && list[i]["uri"].is_string()) {
        const std::string& uri = list[i]["uri"].get_ref<const std::string&>();
        if (!IsDataUri(uri)) uris.push_back(uri);
      }
    }
  }
  return uris;
}

Status CheckOutputPlace(const Document& doc, const fs::path& out, bool glb) {
  std::error_code ec;
  const fs::path outDir = fs::weakly_canonical(out.parent_path().empty() ? fs::path(".") : out.parent_path(), ec);
  if (!doc.path.empty() && fs::exists(out, ec) && fs::equivalent(out, doc.path, ec)) {
    return Error{"'" + out.string() + "' is the input scene; the input is never overwritten"};
  }
  const std::vector<std::string> uris = ExternalUris(doc.json, glb);
  for (const std::string& uri : ExternalUris(doc.json, false)) {
    const fs::path file = doc.folder / PercentDecode(uri);
    if (fs::exists(out, ec) && fs::exists(file, ec) && fs::equivalent(out, file, ec)) {
      return Error{"'" + out.string() + "' is a file the input scene refers to ('" + uri + "')"};
    }
  }
  if (!uris.empty() && outDir != doc.folder) {
    return Error{"the scene refers to '" + uris.front() + "' beside it; write the output into the scene's folder ('" +
                 doc.folder.string() + "') so that the reference still holds"};
  }
  return {};
}

Status CheckFinite(const CameraAnimation& c) {
  const std::size_t n = c.times.size();
  if (n == 0) return Error{"camera '" + c.name + "' has no keys"};
  if (c.translations.size() != 3 * n || c.rotations.size() != 4 * n) {
    return Error{"camera '" + c.name + "': " + std::to_string(n) + " key times but " +
                 std::to_string(c.translations.size() / 3) + " translations and " +
                 std::to_string(c.rotations.size() / 4) + " rotations"};
  }
  for (std::size_t k = 0; k < n; ++k) {
    bool finite = std::isfinite(c.times[k]);
    for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(c.translations[3 * k + i]);
    for (int i = 0; i < 4; ++i) finite = finite && std::isfinite(c.rotations[4 * k + i]);
    if (!finite) return Error{"camera '" + c.name + "' key " + std::to_string(k) + ": a value is not finite"};
    if (k > 0 && !(c.times[k] > c.times[k - 1])) {
      return Error{"camera '" + c.name + "' key " + std::to_string(k) + ": time does not increase"};
    }
  }
  if (!(std::isfinite(c.yfov) && c.yfov > 0.0 && c.yfov < M_PI && std::isfinite(c.aspectRatio) && c.aspectRatio > 0.0)) {
    return Error{"camera '" + c.name + "': field of view or aspect ratio is out of range"};
  }
  return {};
}

/// The floats' bytes as they lie in memory, which is the little-endian order a buffer holds on
/// the machines this builds for.
std::span<const std::uint8_t> FloatBytes(const std::vector<float>& v) {
  return {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(float)};
}

json Floats(const float* v, int n) {
  json a = json::array();
  for (int i = 0; i < n; ++i) a.push_back(static_cast<double>(v[i]));
  return a;
}

/// Adds the camera's JSON objects, with views into buffer `buffer` from byte `base` of the blob.
void AddCameraObjects(json& doc, const CameraAnimation& c, int buffer, std::size_t base) {
  // ordered_json keeps an object's members in one vector: adding a member may move all the others
  // and leave references to them dangling. Every member added to below is made first.
  for (const char* key : {"bufferViews", "accessors", "cameras", "nodes", "animations"}) ArrayMember(doc, key);
  const std::size_t n = c.times.size();
  json& views = ArrayMember(doc, "bufferViews");
  json& accessors = ArrayMember(doc, "accessors");
  const std::size_t sizes[3] = {4 * n, 12 * n, 16 * n};
  const char* types[3] = {"SCALAR", "VEC3", "VEC4"};
  std::size_t offset = base;
  std::size_t first = accessors.size();
  for (int i = 0; i < 3; ++i) {
    views.push_back({{"buffer", buffer}, {"byteOffset", offset}, {"byteLength", sizes[i]}});
    json accessor = {{"bufferView", views.size() - 1}, {"componentType", kFloat}, {"count", n}, {"type", types[i]}};
    if (i == 0) {
      accessor["min"] = json::array({static_cast<double>(c.times.front())});
      accessor["max"] = json::array({static_cast<double>(c.times.back())});
    }
    accessors.push_back(std::move(accessor));
    offset += sizes[i];
  }

  json& cameras = ArrayMember(doc, "cameras");
  cameras.push_back({{"name", c.name},
                     {"type", "perspective"},
                     {"perspective", {{"aspectRatio", c.aspectRatio}, {"yfov", c.yfov}, {"znear", kCameraZnear}}},
                     {"extras", {{"targetDistance", static_cast<double>(c.targetDistance)}}}});

  json& nodes = ArrayMember(doc, "nodes");
  // The scene's roots, taken before the new node joins: a file without scenes shows them all.
  std::vector<bool> isChild(nodes.size(), false);
  for (const json& node : nodes) {
    if (node.is_object() && node.contains("children") && node["children"].is_array()) {
      for (const json& child : node["children"]) {
        if (child.is_number_unsigned() && child.get<std::size_t>() < isChild.size()) isChild[child.get<std::size_t>()] = true;
      }
    }
  }
  const std::size_t nodeIndex = nodes.size();
  nodes.push_back({{"name", c.name},
                   {"camera", cameras.size() - 1},
                   {"translation", Floats(c.translations.data(), 3)},
                   {"rotation", Floats(c.rotations.data(), 4)}});

  if (doc.contains("scenes") && doc["scenes"].is_array() && !doc["scenes"].empty()) {
    const std::size_t s = doc.contains("scene") && doc["scene"].is_number_unsigned() ? doc["scene"].get<std::size_t>() : 0;
    json& scene = doc["scenes"][s];
    if (!scene.contains("nodes") || !scene["nodes"].is_array()) scene["nodes"] = json::array();
    scene["nodes"].push_back(nodeIndex);
  } else {
    json roots = json::array();
    for (std::size_t i = 0; i < isChild.size(); ++i) if (!isChild[i]) roots.push_back(i);
    roots.push_back(nodeIndex);
    doc["scenes"] = json::array({{{"nodes", std::move(roots)}}});
    doc["scene"] = 0;
  }

  ArrayMember(doc, "animations").push_back(
      {{"name", c.name},
       {"samplers", json::array({{{"input", first}, {"output", first + 1}, {"interpolation", "LINEAR"}},
                                 {{"input", first}, {"output", first + 2}, {"interpolation", "LINEAR"}}})},
       {"channels", json::array({{{"sampler", 0}, {"target", {{"node", nodeIndex}, {"path", "translation"}}}},
                                 {{"sampler", 1}, {"target", {{"node", nodeIndex}, {"path", "rotation"}}}}})}});
}

const std::vector<unsigned char>* BufferBytes(const Document& doc, std::size_t i) {
  return doc.model && i < doc.model->buffers.size() ? &doc.model->buffers[i].data : nullptr;
}

} // namespace

Status WriteScene(Document& doc, const CameraAnimation* camera, const fs::path& out) {
  const bool glb = ContainerOf(out) == Container::Glb;
  if (Status s = CheckOutputPlace(doc, out, glb); !s) return s;
  if (camera) {
    if (Status s = CheckFinite(*camera); !s) return s;
  }

  // The camera's data as the new buffer holds it: times, translations, rotations, each a whole
  // number of floats, so no padding falls between them.
  std::vector<std::span<const std::uint8_t>> cameraParts;
  std::size_t cameraBytes = 0;
  if (camera) {
    for (const std::vector<float>* v : {&camera->times, &camera->translations, &camera->rotations}) {
      cameraParts.push_back(FloatBytes(*v));
      cameraBytes += cameraParts.back().size();
    }
  }

  json& buffers = ArrayMember(doc.json, "buffers");
  const std::vector<unsigned char>* bin = nullptr;
  if (glb) {
    // The binary chunk holds buffer 0; one that had a URI moves in, and the new data follows it.
    std::size_t base = 0;
    if (!buffers.empty()) {
      bin = BufferBytes(doc, 0);
      base = AlignedSize(bin ? bin->size() : 0);
      buffers[0].erase("uri");
    } else if (camera) {
      buffers.push_back({{"byteLength", 0}});
    }
    if (camera) {
      buffers[0]["byteLength"] = base + cameraBytes;
      AddCameraObjects(doc.json, *camera, 0, base);
    }
  } else {
    // Every buffer of a .gltf needs a URI: a .glb's binary chunk becomes a data URI.
    if (!buffers.empty() && !buffers[0].contains("uri")) {
      std::string uri = kDataUriPrefix;
      if (const auto* bytes = BufferBytes(doc, 0)) AppendBase64(*bytes, uri);
      buffers[0]["uri"] = std::move(uri);
    }
    if (camera) {
      std::vector<std::uint8_t> blob;
      blob.reserve(cameraBytes);
      for (const auto& part : cameraParts) blob.insert(blob.end(), part.begin(), part.end());
      std::string uri = kDataUriPrefix;
      AppendBase64(blob, uri);
      buffers.push_back({{"byteLength", blob.size()}, {"uri", std::move(uri)}});
      AddCameraObjects(doc.json, *camera, static_cast<int>(buffers.size() - 1), 0);
    }
  }
  // Looked up again: AddCameraObjects may have moved the member `buffers` referred to.
  if (doc.json["buffers"].empty()) doc.json.erase("buffers");

  const std::string text = doc.json.dump(1);
  if (!glb) {
    const std::span<const std::uint8_t> pieces[] = {Bytes(text)};
    return runtime::WriteFileAtomically(out, pieces);
  }
  std::vector<std::span<const std::uint8_t>> binParts;
  if (bin) binParts.emplace_back(bin->data(), bin->size());
  if (cameraBytes > 0) binParts.insert(binParts.end(), cameraParts.begin(), cameraParts.end());
  std::size_t binSize = 0;
  for (const auto& part : binParts) binSize = AlignedSize(binSize) + part.size();
  if (12 + 8 + AlignedSize(text.size()) + 8 + AlignedSize(binSize) > 0xFFFFFFFFu) {
    return Error{"'" + out.string() + "' would be larger than the 4 GiB a .glb can hold"};
  }
  const GlbLayout file(text, binParts);
  return runtime::WriteFileAtomically(out, file.Pieces());
}

} // namespace gltf
