/*
 * Builds small glTF scenes as JSON text for tests to write to disk. The nodes are laid out first,
 * with their cameras and parent links, and then, if asked for, one translation animation. Its key
 * times and values share a single buffer, times first, which is embedded as base64 so that the
 * scene needs no second file.
 */
#include "SceneFixtures.h"

#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

namespace clitest {
namespace {

// Packs each three bytes into 24 bits and emits them as four 6-bit digits. A short last group is
// filled with zero bits and marked with '=': the single byte 0x4D gives digits 19 and 16, so
// "TQ==". Empty input gives an empty string.
std::string Base64(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

} // namespace

// Neither animatedNode nor a parent is checked against the list, so both must be valid indices.
// The key times must ascend, since the first and last are written as their bounds.
std::string FixtureGltf(const std::vector<FixtureNode>& nodes, int animatedNode, const std::vector<float>& keyTimes) {
  using json = nlohmann::ordered_json;
  json doc;
  doc["asset"] = {{"version", "2.0"}};
  json list = json::array(), roots = json::array(), cameras = json::array();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    json node{{"name", nodes[i].name}};
    if (!nodes[i].camera.empty()) {
      // The size before the push is the index of the camera about to be added; nodes without a
      // camera use up no index.
      node["camera"] = cameras.size();
      cameras.push_back(nodes[i].camera == "orthographic"
                            ? json{{"type", "orthographic"}, {"orthographic", {{"xmag", 2.0}, {"ymag", 1.5}, {"znear", 0.1}, {"zfar", 100.0}}}}
                            : json{{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}}}});
    }
    list.push_back(node);
    if (nodes[i].parent < 0) {
      roots.push_back(i);
    } else {
      // Works only because the parent is already in the list: indexing past the end would pad the
      // array with nulls and shift the nodes that follow.
      list[static_cast<std::size_t>(nodes[i].parent)]["children"].push_back(i);
    }
  }
  doc["scene"] = 0;
  doc["scenes"] = json::array({json{{"nodes", roots}}});
  doc["nodes"] = list;
  // glTF does not allow an empty top-level array, so the key is left out instead.
  if (!cameras.empty()) doc["cameras"] = cameras;
  if (animatedNode >= 0 && !keyTimes.empty()) {
    std::vector<float> values;
    // Key k moves the node to (k, 0, 0), so a position along X tells which key it came from.
    for (std::size_t k = 0; k < keyTimes.size(); ++k) values.insert(values.end(), {static_cast<float>(k), 0.0f, 0.0f});
    // Three keys take 3 x 4 bytes of times and 9 x 4 of values, 48 in all. The floats are copied
    // in the machine's byte order, which must be little-endian to match glTF.
    std::vector<std::uint8_t> bytes((keyTimes.size() + values.size()) * sizeof(float));
    std::memcpy(bytes.data(), keyTimes.data(), keyTimes.size() * sizeof(float));
    std::memcpy(bytes.data() + keyTimes.size() * sizeof(float), values.data(), values.size() * sizeof(float));
    const std::size_t n = keyTimes.size();
    doc["buffers"] = json::array({json{{"byteLength", bytes.size()},
                                       {"uri", "data:application/octet-stream;base64," + Base64(bytes)}}});
    doc["bufferViews"] = json::array({json{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", n * 4}},
                                      json{{"buffer", 0}, {"byteOffset", n * 4}, {"byteLength", n * 12}}});
    doc["accessors"] = json::array(
        {json{{"bufferView", 0}, {"componentType", 5126}, {"count", n}, {"type", "SCALAR"}, {"min", {keyTimes.front()}},
              {"max", {keyTimes.back()}}},
         json{{"bufferView", 1}, {"componentType", 5126}, {"count", n}, {"type", "VEC3"}}});
    doc["animations"] = json::array({json{
        {"name", "Move"},
        {"samplers", json::array({json{{"input", 0}, {"output", 1}, {"interpolation", "LINEAR"}}})},
        {"channels", json::array({json{{"sampler", 0}, {"target", {{"node", animatedNode}, {"path", "translation"}}}}})}}});
  }
  // Dumping escapes control characters in names, NUL included.
  return doc.dump(1);
}

} // namespace clitest
