/*
 * Builds small glTF scenes in memory, writes them as .gltf or .glb, and reads files back through
 * the loader or as raw parts. A Fixture holds the scene's JSON and one binary buffer; its adding
 * methods append to both and return indices, with channels passing through AnimationIndex and
 * AddSampler down to AddFloats, which places the bytes. The buffers entry is made only when the
 * scene is written, because its length depends on everything added before. File and format helpers
 * throw on failure, while Build reports to the running test.
 */
#include "GltfTestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "formats/gltf/Document.h"
#include "scene/SceneBuilder.h"

namespace gltftest {

// Creates missing parent folders and replaces an existing file. A failed open leaves the stream in
// a failed state, so the one check after the write covers it too.
void WriteBytes(const fs::path& file, std::span<const std::uint8_t> bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void WriteText(const fs::path& file, std::string_view text) { WriteBytes(file, AsBytes(text)); }

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A view without a copy: the text must outlive the span.
std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

namespace {
// A character's position is its 6-bit value, for encoding and decoding alike.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The top byte is widened to unsigned before the shift, since as an int a value of 0x80 or more
// would run into the sign bit.
std::uint32_t GetU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  if (at + 4 > b.size()) throw std::runtime_error("glb too short");
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
} // namespace

// Packs three bytes into 24 bits and emits four 6-bit characters, with '=' for each missing byte.
// The single byte 0x4D gives v = 0x4D0000, so indices 19 and 16, and the text "TQ==".
std::string Base64(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) v |= std::uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

// Returns nothing for a uri that is not base64 data, but throws on a bad character inside one. The
// index named comma is that of the semicolon, hence the skip of 8 characters.
std::vector<std::uint8_t> DataUriBytes(const std::string& uri) {
  const auto comma = uri.find(";base64,");
  if (uri.rfind("data:", 0) != 0 || comma == std::string::npos) return {};
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = comma + 8; i < uri.size() && uri[i] != '='; ++i) {
    const char* p = std::strchr(kAlphabet, uri[i]);
    // strchr also finds the terminating zero, so a zero character in the uri needs the second
    // test.
    if (p == nullptr || *p == '\0') throw std::runtime_error("bad base64");
    acc = acc << 6 | static_cast<std::uint32_t>(p - kAlphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // The cast drops bits already written. For "TQ==", acc is 19 * 64 + 16 = 1232 with 12 bits
      // held; shifting by 4 gives 77, or 0x4D, and the 4 leftover bits are discarded.
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return out;
}

std::vector<std::uint8_t> GlbBytes(std::string_view jsonText, std::span<const std::uint8_t> bin) {
  const auto pad = [](std::size_t n) { return (n + 3) / 4 * 4; };
  // The header states the total, so it is worked out before anything is written. With 10 bytes of
  // JSON and 5 of binary it is 12 + 8 + 12 + 8 + 8 = 48.
  const std::size_t total = 12 + 8 + pad(jsonText.size()) + (bin.empty() ? 0 : 8 + pad(bin.size()));
  std::vector<std::uint8_t> out;
  PutU32(out, 0x46546C67);
  PutU32(out, 2);
  PutU32(out, static_cast<std::uint32_t>(total));
  PutU32(out, static_cast<std::uint32_t>(pad(jsonText.size())));
  PutU32(out, 0x4E4F534A);
  out.insert(out.end(), jsonText.begin(), jsonText.end());
  // JSON is padded with spaces, which a parser skips, while the binary chunk below is padded with
  // zeros. The chunk lengths include the padding.
  out.resize(20 + pad(jsonText.size()), ' ');
  if (!bin.empty()) {
    PutU32(out, static_cast<std::uint32_t>(pad(bin.size())));
    PutU32(out, 0x004E4942);
    out.insert(out.end(), bin.begin(), bin.end());
    out.resize(total, 0);
  }
  return out;
}

// Expects a whole file, as the chunk lengths are used directly as offsets. The parts keep their
// padding, so bin can be up to 3 bytes longer than the buffer it holds.
GlbParts SplitGlbForTest(const std::vector<std::uint8_t>& file) {
  GlbParts parts;
  parts.declaredLength = GetU32(file, 8);
  parts.jsonLength = GetU32(file, 12);
  parts.jsonText.assign(file.begin() + 20, file.begin() + 20 + parts.jsonLength);
  const std::size_t binAt = 20 + parts.jsonLength;
  if (binAt < file.size()) {
    parts.binLength = GetU32(file, binAt);
    if (GetU32(file, binAt + 4) != 0x004E4942) throw std::runtime_error("second chunk is not BIN");
    parts.bin.assign(file.begin() + static_cast<std::ptrdiff_t>(binAt + 8),
                     file.begin() + static_cast<std::ptrdiff_t>(binAt + 8 + parts.binLength));
    parts.hasBin = true;
  }
  return parts;
}

json ReadJson(const fs::path& file) {
  const auto bytes = ReadBytes(file);
  // The content decides, not the extension. The size test keeps GetU32 from throwing on a tiny
  // file, which goes to the JSON parser instead.
  if (bytes.size() >= 4 && GetU32(bytes, 0) == 0x46546C67) return json::parse(SplitGlbForTest(bytes).jsonText);
  return json::parse(bytes.begin(), bytes.end());
}

Fixture::Fixture() {
  doc = {{"asset", {{"version", "2.0"}, {"generator", "tolvarin tests"}}}, {"scene", 0}, {"scenes", json::array({{{"nodes", json::array()}}})}};
}

// Appends the floats in the machine's own byte order and gives them a view and an accessor of
// their own. Any type other than SCALAR and VEC3 counts as four components.
int Fixture::AddFloats(const std::vector<float>& values, const char* type) {
  const int components = std::strcmp(type, "SCALAR") == 0 ? 1 : std::strcmp(type, "VEC3") == 0 ? 3 : 4;
  bin.resize((bin.size() + 3) / 4 * 4, 0); // float data starts on a 4-byte boundary
  const std::size_t offset = bin.size();
  const auto* p = reinterpret_cast<const std::uint8_t*>(values.data());
  bin.insert(bin.end(), p, p + values.size() * sizeof(float));
  const int view = Add("bufferViews", {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * 4}});
  json accessor = {{"bufferView", view}, {"componentType", 5126}, {"count", values.size() / components}, {"type", type}};
  // glTF requires bounds on key time accessors; they are written for all scalars. A NaN after the
  // first value leaves them unchanged, since comparisons with it are false.
  if (components == 1 && !values.empty()) {
    float lo = values[0], hi = values[0];
    for (float v : values) lo = std::min(lo, v), hi = std::max(hi, v);
    accessor["min"] = {lo};
    accessor["max"] = {hi};
  }
  return Add("accessors", std::move(accessor));
}

// A list is created on first use, so unused ones stay out of the file.
int Fixture::Add(const char* list, json object) {
  if (!doc.contains(list)) doc[list] = json::array();
  doc[list].push_back(std::move(object));
  return static_cast<int>(doc[list].size()) - 1;
}

int Fixture::AddNode(json node, bool root) {
  const int index = Add("nodes", std::move(node));
  // A node that is not a root must be listed by its parent to be part of the scene.
  if (root) doc["scenes"][0]["nodes"].push_back(index);
  return index;
}

int Fixture::AnimationIndex(const std::string& name) {
  if (doc.contains("animations")) {
    for (std::size_t i = 0; i < doc["animations"].size(); ++i) {
      if (doc["animations"][i]["name"] == name) return static_cast<int>(i);
    }
  }
  return Add("animations", {{"name", name}, {"samplers", json::array()}, {"channels", json::array()}});
}

// The two counts are not compared, which lets a test write a track that does not match. Times go
// in before values, so their accessor has the lower index.
int Fixture::AddSampler(int animation, const std::vector<float>& times, const std::vector<float>& values,
                        const char* interpolation, const char* valueType) {
  const int input = AddFloats(times, "SCALAR");
  const int output = AddFloats(values, valueType);
  json& samplers = doc["animations"][static_cast<std::size_t>(animation)]["samplers"];
  samplers.push_back({{"input", input}, {"output", output}, {"interpolation", interpolation}});
  return static_cast<int>(samplers.size()) - 1;
}

namespace {
const char* ValueType(const std::string& property) {
  if (property == "rotation") return "VEC4";
  if (property == "yfov") return "SCALAR";
  return "VEC3";
}
} // namespace

// Returns the animation's index, not the channel's. A repeated animation name adds to the existing
// animation.
int Fixture::AddChannel(const std::string& animation, int node, const char* path, const std::vector<float>& times,
                        const std::vector<float>& values, const char* interpolation) {
  const int a = AnimationIndex(animation);
  const int sampler = AddSampler(a, times, values, interpolation, ValueType(path));
  doc["animations"][static_cast<std::size_t>(a)]["channels"].push_back(
      {{"sampler", sampler}, {"target", {{"node", node}, {"path", path}}}});
  return a;
}

int Fixture::AddPointerChannel(const std::string& animation, const std::string& pointer, const std::vector<float>& times,
                               const std::vector<float>& values, const char* interpolation) {
  const int a = AnimationIndex(animation);
  // The last segment selects the value type: "/cameras/1/perspective/yfov" gives "yfov", a SCALAR.
  const std::string property = pointer.substr(pointer.rfind('/') + 1);
  const int sampler = AddSampler(a, times, values, interpolation, ValueType(property));
  doc["animations"][static_cast<std::size_t>(a)]["channels"].push_back(
      {{"sampler", sampler},
       {"target", {{"path", "pointer"}, {"extensions", {{"KHR_animation_pointer", {{"pointer", pointer}}}}}}}});
  if (!doc.contains("extensionsUsed")) doc["extensionsUsed"] = json::array({"KHR_animation_pointer"});
  return a;
}

// Works on a copy, so the fixture can be extended and written again. With a binName it only names
// the file; WriteGltf writes it.
json Fixture::GltfJson(const std::string& binName) const {
  json out = doc;
  if (!bin.empty()) {
    out["buffers"] = json::array({{{"byteLength", bin.size()},
                                   {"uri", binName.empty() ? "data:application/octet-stream;base64," + Base64(bin) : binName}}});
  }
  return out;
}

fs::path Fixture::WriteGltf(const fs::path& file, const std::string& binName) const {
  WriteText(file, GltfJson(binName).dump(1));
  if (!binName.empty()) WriteBytes(file.parent_path() / binName, bin);
  return file;
}

fs::path Fixture::WriteGlb(const fs::path& file) const {
  json out = doc;
  // Without a uri, the buffer refers to the BIN chunk. Its length is the unpadded one.
  if (!bin.empty()) out["buffers"] = json::array({{{"byteLength", bin.size()}}});
  WriteBytes(file, GlbBytes(out.dump(), bin));
  return file;
}

gltf::Result<gltf::SceneDescription> ReadSceneFile(const fs::path& file, const gltf::ReadOptions& options) {
  auto doc = gltf::LoadDocument(file);
  if (!doc) return doc.error();
  return gltf::ReadScene(*doc, options);
}

// A file that cannot be read is recorded as a test failure and gives a result with nothing read
// into it, so the caller still continues. A failed build is recorded too, and the scene is
// returned as it stands.
Built Build(const fs::path& file, const gltf::ReadOptions& options) {
  Built b;
  auto d = ReadSceneFile(file, options);
  if (!d) {
    ADD_FAILURE() << d.error().message;
    return b;
  }
  b.description = std::move(*d);
  const gltf::Status s = gltf::BuildScene(b.description, *b.scene);
  EXPECT_TRUE(s.ok()) << s.error().message;
  return b;
}

} // namespace gltftest
