#include "formats/gltf/Document.h"

#include "formats/gltf/TinyGltf.h"

#include <algorithm>
#include <cctype>

#include "formats/gltf/Glb.h"
#include "formats/gltf/Validate.h"

namespace gltf {
namespace fs = std::filesystem;

namespace {

/// Images are kept as bytes or URIs and never decoded.
bool KeepImageUndecoded(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                        void*) {
  return true;
}

/// The checks that must come before tinygltf opens anything: the version, and every URI of a
/// buffer or image, so that a refusal names the object that asked for the file.
Status PrecheckJson(const nlohmann::ordered_json& json, const SceneFolder& folder) {
  if (!json.is_object()) {
    return Error{"the JSON document is not an object"};
  }
  const auto asset = json.find("asset");
  if (asset == json.end() || !asset->is_object() || !asset->contains("version") || !(*asset)["version"].is_string()) {
    return Error{"asset.version is missing"};
  }
  const std::string version = (*asset)["version"].get<std::string>();
  if (version.rfind("2.", 0) != 0) {
    return Error{"asset.version is '" + version + "'; only glTF 2.x is read"};
  }
  for (const char* kind : {"buffers", "images"}) {
    const auto list = json.find(kind);
    if (list == json.end()) continue;
    if (!list->is_array()) return Error{std::string(kind) + " is not an array"};
    for (std::size_t i = 0; i < list->size(); ++i) {
      const auto& item = (*list)[i];
      if (!item.is_object()) return Error{std::string(kind) + "[" + std::to_string(i) + "] is not an object"};
      const auto uri = item.find("uri");
      if (uri == item.end()) continue;
      if (!uri->is_string()) return Error{std::string(kind) + "[" + std::to_string(i) + "].uri is not a string"};
      const std::string& text = uri->get_ref<const std::string&>();
      if (IsDataUri(text)) continue;
      if (auto resolved = folder.Resolve(text); !resolved) {
        return Error{std::string(kind) + "[" + std::to_string(i) + "].uri " + resolved.error().message};
      }
    }
  }
  return {};
}

/// A .glb's buffer 0 without a URI is its BIN chunk and must fit in it; tinygltf's own message
/// names neither the buffer nor the chunk.
Status CheckBinChunk(const nlohmann::ordered_json& json, const GlbChunks& chunks) {
  const auto buffers = json.find("buffers");
  if (buffers == json.end() || !buffers->is_array() || buffers->empty()) return {};
  const auto& first = (*buffers)[0];
  if (!first.is_object() || first.contains("uri")) return {};
  if (!chunks.hasBin) return Error{"buffers[0] has no uri and the .glb has no BIN chunk to hold it"};
  const auto length = first.find("byteLength");
  if (length == first.end() || !length->is_number_unsigned()) return Error{"buffers[0].byteLength is not a whole number"};
  if (length->get<std::uint64_t>() > chunks.bin.size()) {
    return Error{"buffers[0].byteLength " + std::to_string(length->get<std::uint64_t>()) + " is more than the " +
                 std::to_string(chunks.bin.size()) + " bytes of the BIN chunk"};
  }
  return {};
}

Result<nlohmann::ordered_json> ParseJson(std::string_view text) {
  try {
    return nlohmann::ordered_json::parse(text.begin(), text.end());
  } catch (const nlohmann::ordered_json::exception& e) {
    // e.what() reads "[json.exception.parse_error.101] parse error at line 3, column 7: ...";
    // a number beyond a double's range comes as out_of_range.406, also a fault of the file.
    std::string what = e.what();
    const auto cut = what.find("] ");
    return Error{"bad JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2))};
  }
}

} // namespace

Document::Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Container ContainerOf(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".glb" ? Container::Glb : Container::Gltf;
}

Result<Document> LoadDocument(const fs::path& path) {
  const std::string name = path.string();
  auto fail = [&](const std::string& why) { return Error{name + ": " + why}; };

  auto bytes = ReadFileBytes(path);
  if (!bytes) return bytes.error();
  if (bytes->size() > 0xFFFFFFFFu) return fail("larger than 4 GiB, more than the format allows");
  auto folder = SceneFolder::Of(path);
  if (!folder) return folder.error();

  Document doc;
  doc.path = path;
  doc.folder = folder->Path();
  std::string_view jsonText(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  GlbChunks chunks;
  if (LooksLikeGlb(*bytes)) {
    auto split = SplitGlb(*bytes);
    if (!split) return fail(split.error().message);
    chunks = *split;
    jsonText = chunks.json;
    doc.container = Container::Glb;
  } else if (ContainerOf(path) == Container::Glb) {
    return fail("not a .glb: the file does not start with \"glTF\"");
  }

  auto json = ParseJson(jsonText);
  if (!json) return fail(json.error().message);
  doc.json = std::move(*json);
  if (Status s = PrecheckJson(doc.json, *folder); !s) return fail(s.error().message);
  if (doc.container == Container::Glb) {
    if (Status s = CheckBinChunk(doc.json, chunks); !s) return fail(s.error().message);
  }

  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks(folder->Callbacks());
  loader.SetImageLoader(&KeepImageUndecoded, nullptr);
  doc.model = std::make_unique<tinygltf::Model>();
  std::string err, warn;
  bool loaded = false;
  try {
    // An empty base folder: the callbacks resolve every file below the scene's folder themselves.
    loaded = doc.container == Container::Glb
                 ? loader.LoadBinaryFromMemory(doc.model.get(), &err, &warn, bytes->data(),
                                               static_cast<unsigned int>(bytes->size()), "")
                 : loader.LoadASCIIFromString(doc.model.get(), &err, &warn, jsonText.data(),
                                              static_cast<unsigned int>(jsonText.size()), "");
  } catch (const std::exception& e) {
    err = std::string("the loader failed: ") + e.what();
  }
  if (!loaded) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    if (!folder->LastRefusal().empty()) err += " (" + folder->LastRefusal() + ")";
    return fail(err.empty() ? "cannot be loaded" : err);
  }
  if (Status s = ValidateModel(*doc.model, doc.json); !s) return fail(s.error().message);
  return doc;
}

Document EmptyDocument() {
  Document doc;
  doc.json = {{"asset", {{"version", "2.0"}, {"generator", "tolvarin"}}}};
  doc.model = std::make_unique<tinygltf::Model>();
  return doc;
}

} // namespace gltf
