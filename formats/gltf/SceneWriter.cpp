#include "formats/gltf/SceneWriter.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>

#include "base/Angles.h"
#include "base/AtomicWrite.h"
#include "formats/gltf/Base64.h"
#include "formats/gltf/Glb.h"

namespace gltf {
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

/// An object's members sit in a vector of pairs with const keys, which a growing vector (and
/// reserve itself) copies rather than moves: a document with room made this way, by moving each
/// value into a larger vector, takes the members added to it without being copied, data URIs and
/// all.
void MakeRoomForMembers(json& object, std::size_t extra) {
  json::object_t& members = object.get_ref<json::object_t&>();
  if (members.capacity() >= members.size() + extra) return;
  json::object_t larger;
  larger.reserve(members.size() + extra);
  for (auto& member : members) larger.emplace_back(member.first, std::move(member.second));
  members = std::move(larger);
}

json& ArrayMember(json& doc, const char* key) {
  if (!doc.contains(key) || !doc[key].is_array()) doc[key] = json::array();
  return doc[key];
}

/// The folder that relative URIs of the output are taken from: the resolved folder of out, or of
/// the file a link at out names. None when out is a stream (a pipe, a terminal, standard output
/// itself): who reads it and where is not known.
std::optional<fs::path> OutputFolder(const fs::path& out) {
  std::error_code ec;
  struct stat st {};
  if (::stat(out.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    const fs::path real = fs::canonical(out, ec);
    if (ec) return std::nullopt;
    return real.parent_path();
  }
  const fs::path real = fs::weakly_canonical(fs::absolute(out, ec), ec);
  if (ec) return std::nullopt;
  return real.parent_path();
}

Status CheckOutputPlace(const Document& doc, const fs::path& out) {
  std::error_code ec;
  if (!fs::exists(out, ec)) return {};
  for (const fs::path& file : doc.files) {
    if (!fs::equivalent(out, file, ec)) continue;
    if (file == doc.path) return Error{"'" + out.string() + "' is the input scene; the input is never overwritten"};
    return Error{"'" + out.string() + "' is a file the input scene refers to ('" + file.filename().string() + "')"};
  }
  return {};
}

/// out's path to file, as a URI that the tool reads back: below out's folder, or nothing.
std::optional<std::string> UriBelow(const fs::path& outFolder, const fs::path& file) {
  const fs::path relative = file.lexically_relative(outFolder);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return PercentEncode(relative.generic_string());
}

/// Points the URIs of the base's files at them from the output's folder. A buffer file that the
/// output's folder does not hold is embedded as a data URI (no reader of the tool follows a
/// path out of a scene's folder); an image, which nothing here reads, is referred to by its
/// relative path wherever it is. From a stream, buffers are embedded and images kept as written.
void RelocateUris(Document& doc, const std::optional<fs::path>& outFolder, bool glb) {
  if (outFolder && *outFolder == doc.folder) return;
  for (std::size_t i = 0; i < doc.model.buffers.size(); ++i) {
    const Buffer& b = doc.model.buffers[i];
    if (b.file.empty() || (glb && i == 0)) continue;
    std::optional<std::string> uri = outFolder ? UriBelow(*outFolder, b.file) : std::nullopt;
    if (!uri) {
      std::string data = kDataUriPrefix;
      AppendBase64(b.data, data);
      uri = std::move(data);
    }
    doc.json["buffers"][i]["uri"] = *uri;
  }
  if (!outFolder || doc.folder.empty()) return;
  for (std::size_t i = 0; i < doc.model.images.size(); ++i) {
    const Image& image = doc.model.images[i];
    if (image.uri.empty()) continue;
    const fs::path file = image.file.empty() ? (doc.folder / PercentDecode(image.uri)).lexically_normal() : image.file;
    doc.json["images"][i]["uri"] = PercentEncode(file.lexically_relative(*outFolder).generic_string());
  }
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
  if (!(std::isfinite(c.yfov) && c.yfov > 0.0 && c.yfov < base::kPi && std::isfinite(c.aspectRatio) && c.aspectRatio > 0.0)) {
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
/// The camera's node becomes a root of the default scene (as the model read it), or of a new
/// scene listing every root when the file has none. Its channels join animation `joined`, or a new
/// one when that is -1.
void AddCameraObjects(json& doc, const Model& model, const CameraAnimation& c, int buffer, std::size_t base,
                      int joined) {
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
    json accessor = {{"bufferView", views.size() - 1}, {"componentType", kComponentFloat}, {"count", n}, {"type", types[i]}};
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
  const std::size_t nodeIndex = nodes.size();
  nodes.push_back({{"name", c.name},
                   {"camera", cameras.size() - 1},
                   {"translation", Floats(c.translations.data(), 3)},
                   {"rotation", Floats(c.rotations.data(), 4)}});

  if (!model.scenes.empty()) {
    const std::size_t s = static_cast<std::size_t>(model.defaultScene >= 0 ? model.defaultScene : 0);
    json& scene = doc["scenes"][s];
    if (!scene.contains("nodes") || !scene["nodes"].is_array()) scene["nodes"] = json::array();
    scene["nodes"].push_back(nodeIndex);
  } else {
    std::vector<bool> isChild(model.nodes.size(), false);
    for (const Node& node : model.nodes) {
      for (int child : node.children) isChild[static_cast<std::size_t>(child)] = true;
    }
    json roots = json::array();
    for (std::size_t i = 0; i < isChild.size(); ++i) if (!isChild[i]) roots.push_back(i);
    roots.push_back(nodeIndex);
    doc["scenes"] = json::array({{{"nodes", std::move(roots)}}});
    doc["scene"] = 0;
  }

  json& animations = ArrayMember(doc, "animations");
  if (joined < 0) animations.push_back({{"name", c.name}, {"samplers", json::array()}, {"channels", json::array()}});
  json& animation = joined < 0 ? animations.back() : animations[static_cast<std::size_t>(joined)];
  // Both members are made before either is referred to (see above).
  for (const char* key : {"samplers", "channels"}) {
    if (!animation.contains(key) || !animation[key].is_array()) animation[key] = json::array();
  }
  json& samplers = animation["samplers"];
  json& channels = animation["channels"];
  const std::size_t sampler = samplers.size();
  samplers.push_back({{"input", first}, {"output", first + 1}, {"interpolation", "LINEAR"}});
  samplers.push_back({{"input", first}, {"output", first + 2}, {"interpolation", "LINEAR"}});
  channels.push_back({{"sampler", sampler}, {"target", {{"node", nodeIndex}, {"path", "translation"}}}});
  channels.push_back({{"sampler", sampler + 1}, {"target", {{"node", nodeIndex}, {"path", "rotation"}}}});
}

} // namespace

int JoinedAnimation(const Document& doc) {
  const auto animations = doc.json.find("animations");
  if (animations == doc.json.end() || !animations->is_array() || animations->size() != 1) return -1;
  return animations->front().is_object() ? 0 : -1;
}

Status WriteScene(Document& doc, const CameraAnimation* camera, const fs::path& out) {
  const bool glb = ContainerOf(out) == Container::Glb;
  if (Status s = CheckOutputPlace(doc, out); !s) return s;
  if (camera) {
    if (Status s = CheckFinite(*camera); !s) return s;
  }
  if (!doc.model.buffers.empty() || !doc.model.images.empty()) RelocateUris(doc, OutputFolder(out), glb);
  const int joined = JoinedAnimation(doc);
  MakeRoomForMembers(doc.json, 8);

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
  std::span<const std::uint8_t> bin;
  if (glb) {
    // The binary chunk holds buffer 0; one that had a URI moves in, and the new data follows it.
    std::size_t base = 0;
    if (!buffers.empty()) {
      bin = doc.model.buffers.empty() ? std::span<const std::uint8_t>() : doc.model.buffers[0].data;
      base = AlignedSize(bin.size());
      buffers[0].erase("uri");
    } else if (camera) {
      buffers.push_back({{"byteLength", 0}});
    }
    if (camera) {
      buffers[0]["byteLength"] = base + cameraBytes;
      AddCameraObjects(doc.json, doc.model, *camera, 0, base, joined);
    }
  } else {
    // Every buffer of a .gltf needs a URI: a .glb's binary chunk becomes a data URI.
    if (!buffers.empty() && !buffers[0].contains("uri")) {
      std::string uri = kDataUriPrefix;
      if (!doc.model.buffers.empty()) AppendBase64(doc.model.buffers[0].data, uri);
      buffers[0]["uri"] = std::move(uri);
    }
    if (camera) {
      std::string uri = kDataUriPrefix;
      AppendBase64(cameraParts, uri);
      buffers.push_back({{"byteLength", cameraBytes}});
      buffers.back()["uri"] = std::move(uri);
      AddCameraObjects(doc.json, doc.model, *camera, static_cast<int>(buffers.size() - 1), 0, joined);
    }
  }
  // Looked up again: AddCameraObjects may have moved the member `buffers` referred to.
  if (doc.json["buffers"].empty()) doc.json.erase("buffers");

  const SerializedJson text(doc.json);
  const auto jsonParts = text.Pieces();
  if (!glb) return base::WriteFileAtomically(out, jsonParts);
  std::vector<std::span<const std::uint8_t>> binParts;
  if (!bin.empty()) binParts.push_back(bin);
  if (cameraBytes > 0) binParts.insert(binParts.end(), cameraParts.begin(), cameraParts.end());
  if (GlbLayout::SizeOf(jsonParts, binParts) > 0xFFFFFFFFu) {
    return Error{"'" + out.string() + "' would be larger than the 4 GiB a .glb can hold"};
  }
  const GlbLayout file(jsonParts, binParts);
  return base::WriteFileAtomically(out, file.Pieces());
}

} // namespace gltf
