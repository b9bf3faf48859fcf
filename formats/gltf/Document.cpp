#include "formats/gltf/Document.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <stdexcept>

#include "formats/gltf/Glb.h"
#include "formats/gltf/ModelReader.h"
#include "formats/gltf/Validate.h"

namespace gltf {
namespace fs = std::filesystem;

namespace {

Status CheckVersion(const nlohmann::ordered_json& json) {
  if (!json.is_object()) return Error{"the JSON document is not an object"};
  const auto asset = json.find("asset");
  // The order of the tests matters: operator[] on a const JSON object requires the key to exist,
  // so contains comes first.
  if (asset == json.end() || !asset->is_object() || !asset->contains("version") || !(*asset)["version"].is_string()) {
    return Error{"asset.version is missing"};
  }
  const std::string version = (*asset)["version"].get<std::string>();
  // The dot is part of the test: "2.0" and "2.1" pass, "2" and "20.0" don't.
  if (version.rfind("2.", 0) != 0) return Error{"asset.version is '" + version + "'; only glTF 2.x is read"};
  return {};
}

/// One line for every image a viewer will miss, however many there are.
std::string MissingImages(const std::vector<std::string>& uris) {
  constexpr std::size_t kListed = 5;
  if (uris.size() == 1) {
    return "image '" + uris.front() + "' is not in the scene's folder; cameras need no image, and a scene written "
           "from this one keeps the reference";
  }
  std::string list;
  for (std::size_t i = 0; i < uris.size() && i < kListed; ++i) list += (i == 0 ? "'" : ", '") + uris[i] + "'";
  if (uris.size() > kListed) list += ", ...";
  return std::to_string(uris.size()) + " images are not in the scene's folder (" + list +
         "); cameras need no image, and a scene written from this one keeps the references";
}

/// A .glb states its length in 32 bits; a .gltf is held to the same.
constexpr std::uint64_t kMostFileBytes = 0xFFFFFFFFu;

std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

/// Reads what a .glb's structure needs of it in place: the header, every chunk's header and the
/// JSON chunk. Chunks of other types are not read, nor yet the BIN chunk (see FillBuffer0).
Status ReadGlbStructure(SparseFileBytes& file) {
  const std::span<const std::uint8_t> all = file.Bytes();
  if (Status s = file.Fill(0, 12); !s) return s;
  if (all.size() < 12) return {};
  const std::size_t end = std::min<std::size_t>(LittleEndian32(all, 8), all.size());
  for (std::size_t pos = 12, index = 0; pos + 8 <= end; ++index) {
    if (Status s = file.Fill(pos, 8); !s) return s;
    const std::size_t length = LittleEndian32(all, pos);
    if (index == 0) {
      if (Status s = file.Fill(pos + 8, length); !s) return s;
    }
    pos += 8 + length;
  }
  return {};
}

/// Reads the part of the BIN chunk that buffer 0 declares (all of it when the JSON does not say).
Status FillBuffer0(SparseFileBytes& file, std::span<const std::uint8_t> bin, const nlohmann::ordered_json& json) {
  std::size_t wanted = bin.size();
  const auto buffers = json.find("buffers");
  if (buffers != json.end() && buffers->is_array() && !buffers->empty() && (*buffers)[0].is_object()) {
    const auto length = (*buffers)[0].find("byteLength");
    if (length != (*buffers)[0].end() && length->is_number_unsigned()) {
      wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length->get<std::uint64_t>(), bin.size()));
    }
  }
  return file.Fill(static_cast<std::size_t>(bin.data() - file.Bytes().data()), wanted);
}

/// bytes, or for a .glb read in place, sparse.
Result<Document> Load(FileBytes bytes, std::shared_ptr<SparseFileBytes> sparse, const fs::path& path,
                      const std::string& name, const SceneFolder* folder) {
  auto fail = [&](const std::string& why) { return Error{name + ": " + why}; };
  if (bytes.size() > kMostFileBytes) return fail("larger than 4 GiB, more than the format allows");

  Document doc;
  doc.path = path;
  doc.bytes = std::move(bytes);
  doc.sparse = sparse;
  if (folder) doc.folder = folder->Path();
  const std::span<const std::uint8_t> all = sparse ? sparse->Bytes() : std::span<const std::uint8_t>(doc.bytes);
  std::string_view jsonText(reinterpret_cast<const char*>(all.data()), all.size());
  BufferSources sources;
  sources.folder = folder;
  if (LooksLikeGlb(all)) {
    auto split = SplitGlb(all);
    if (!split) return fail(split.error().message);
    jsonText = split->json;
    doc.container = Container::Glb;
    sources.glb = true;
    if (split->hasBin) sources.bin = split->bin;
  } else if (folder && ContainerOf(path) == Container::Glb) {
    return fail("not a .glb: the file does not start with \"glTF\"");
  }

  auto parsed = ParseJson(jsonText);
  if (!parsed) return fail(parsed.error().message);
  doc.json = std::move(*parsed);
  // The JSON now holds every string of a .gltf (data URIs too): its bytes are not needed again.
  if (doc.container == Container::Gltf) doc.bytes = FileBytes();
  if (Status s = CheckVersion(doc.json); !s) return fail(s.error().message);
  if (sparse && sources.bin) {
    if (Status s = FillBuffer0(*sparse, *sources.bin, doc.json); !s) return fail(s.error().message);
  }
  std::vector<std::string> missingImages;
  auto model = ReadModel(doc.json, sources, missingImages);
  if (!model) return fail(model.error().message);
  doc.model = std::move(*model);
  if (Status s = ValidateModel(doc.model); !s) return fail(s.error().message);
  if (!missingImages.empty()) doc.warnings.push_back(MissingImages(missingImages));
  if (folder) doc.files.push_back(path);
  for (const Buffer& b : doc.model.buffers) {
    if (!b.file.empty()) doc.files.push_back(b.file);
  }
  for (const Image& image : doc.model.images) {
    if (!image.file.empty()) doc.files.push_back(image.file);
  }
  return doc;
}

/// Memory runs out on a file that asks for more than the machine has: that is the file's fault
/// as the user sees it, not a reason to end the process.
template <class Function>
Result<Document> WithinMemory(const std::string& name, Function load) {
  // bad_alloc means an allocation failed, length_error that a container was asked for more than it
  // can ever hold. Other exceptions pass through.
  try {
    return load();
  } catch (const std::bad_alloc&) {
    return Error{name + ": there is not enough memory to read it"};
  } catch (const std::length_error&) {
    return Error{name + ": there is not enough memory to read it"};
  }
}

} // namespace

Document::Document() = default;
// Declaring the moves also removes the implicit copy, which could leave a copied model viewing
// another Document's bytes.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Container ContainerOf(const fs::path& path) {
  std::string ext = path.extension().string();
  // The unsigned char parameter matters: std::tolower is undefined for negative char values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".glb" ? Container::Glb : Container::Gltf;
}

Result<Document> LoadDocument(const fs::path& path) {
  auto source = formats::Source::Open(path);
  if (!source) return source.error();
  if (Status s = source->Complete(); !s) return s.error();
  return LoadDocument(*source);
}

Result<Document> LoadDocument(const formats::Source& source) {
  const fs::path& path = source.path;
  const std::string name = source.Name();
  return WithinMemory(name, [&]() -> Result<Document> {
    // A .glb file is read in place, only as far as its scene goes.
    if (!source.InMemory() && path != "-" && LooksLikeGlb(source.Head()) && source.Size() <= kMostFileBytes) {
      auto sparse = SparseFileBytes::Reserve(source, static_cast<std::size_t>(source.Size()));
      if (!sparse) return sparse.error().In(name);
      if (Status s = ReadGlbStructure(**sparse); !s) return s.error().In(name);
      auto folder = SceneFolder::Of(path);
      if (!folder) return folder.error();
      return Load(FileBytes(), std::move(*sparse), path, name, &*folder);
    }
    // A named stream (a FIFO) is held in memory already; its buffers come from its folder.
    // Standard input has no folder, even when it is a file.
    auto bytes = source.content ? Result<FileBytes>(FileBytes(source.content->begin(), source.content->end()))
                                : formats::ReadWhole<FileBytes>(source, kMostFileBytes, "glTF file");
    if (!bytes) return bytes.error().In(name);
    if (path == "-") return Load(std::move(*bytes), nullptr, "-", name, nullptr);
    auto folder = SceneFolder::Of(path);
    if (!folder) return folder.error();
    return Load(std::move(*bytes), nullptr, path, name, &*folder);
  });
}

Result<Document> LoadDocumentFromBytes(FileBytes bytes, const std::string& name) {
  return WithinMemory(name, [&]() -> Result<Document> { return Load(std::move(bytes), nullptr, "-", name, nullptr); });
}

Document EmptyDocument() {
  Document doc;
  // The nested braces become JSON objects, since each inner pair starts with a string. The result
  // has the asset.version that CheckVersion demands; the model stays empty.
  doc.json = {{"asset", {{"version", "2.0"}, {"generator", "tolvarin"}}}};
  return doc;
}

} // namespace gltf
