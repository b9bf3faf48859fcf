/*
 * Inspects scene files two ways: by posing a camera through the host runtime, and by following
 * indices through the glTF JSON from channel to sampler to input accessor to buffer view to
 * buffer. The JSON helpers work on a document such as SceneJson returns, and a required key that
 * is absent throws from at(). Failures reported here are non-fatal, so the caller runs on with an
 * empty result and has to check its size before indexing.
 */
#include "SceneProbe.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "formats/gltf/Document.h"
#include "formats/gltf/SceneReader.h"
#include "runtime/scene/ActiveScene.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/SceneBuilder.h"

namespace clitest {

std::vector<CameraPose> CameraPoses(const std::filesystem::path& file, const std::string& name, int frames) {
  auto doc = gltf::LoadDocument(file);
  if (!doc) {
    ADD_FAILURE() << doc.error().message;
    return {};
  }
  auto description = gltf::ReadScene(*doc, {});
  if (!description) {
    ADD_FAILURE() << file << ": " << description.error().message;
    return {};
  }
  runtime::Scene scene;
  if (gltf::Status s = gltf::BuildScene(*description, scene); !s) {
    ADD_FAILURE() << file << ": " << s.error().message;
    return {};
  }
  // Declared after the scene, so it is destroyed first, and it stays in force for every transform
  // evaluated below.
  runtime::ActiveSceneScope active(scene);
  runtime::Node* node = scene.FindNode(name);
  if (!node) {
    ADD_FAILURE() << file << " has no node '" << name << "'";
    return {};
  }
  std::vector<CameraPose> poses;
  for (int f = 0; f < frames; ++f) {
    // Time is in ticks: at 4800 ticks a frame, frame 2 is tick 9600. Row 3 of the matrix is the
    // translation and rows 0 to 2 are the local axes, normalized below because node scale would
    // lengthen them.
    const Matrix3 m = node->GetWorldTransform(f * scene.TicksPerFrame());
    // The host's cameras look along their local -Z, with local +Y up.
    poses.push_back({m.GetRow(3), Normalize(-m.GetRow(2)), Normalize(m.GetRow(1))});
  }
  return poses;
}

nlohmann::ordered_json SceneJson(const std::filesystem::path& file) {
  auto doc = gltf::LoadDocument(file);
  if (!doc) {
    ADD_FAILURE() << doc.error().message;
    return nlohmann::ordered_json::object();
  }
  return doc->json;
}

std::vector<long long> ChannelKeyCounts(const nlohmann::ordered_json& doc, const std::string& name) {
  std::vector<long long> counts;
  const auto& nodes = doc.at("nodes");
  for (const auto& animation : doc.value("animations", nlohmann::ordered_json::array())) {
    for (const auto& channel : animation.at("channels")) {
      const auto& target = channel.at("target");
      // A channel's target may omit its node, and a node its name; an unnamed node compares as an
      // empty string.
      if (!target.contains("node") || nodes.at(target.at("node").get<std::size_t>()).value("name", "") != name) continue;
      const auto& sampler = animation.at("samplers").at(channel.at("sampler").get<std::size_t>());
      counts.push_back(doc.at("accessors").at(sampler.at("input").get<std::size_t>()).at("count").get<long long>());
    }
  }
  return counts;
}

std::vector<float> AccessorFloats(const nlohmann::ordered_json& doc, std::size_t accessor) {
  const auto& a = doc.at("accessors").at(accessor);
  const auto& view = doc.at("bufferViews").at(a.at("bufferView").get<std::size_t>());
  const std::string uri = doc.at("buffers").at(view.at("buffer").get<std::size_t>()).at("uri").get<std::string>();
  const std::string base64 = uri.substr(uri.find(',') + 1);
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : base64) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    if (c == '=' || at == nullptr) break;
    // Each character adds six bits, and four make three bytes. For "AACAPw==", "AACA" gives 0, 0,
    // 128; "Pw" leaves 1008, and 1008 >> 4 is 63. Those four bytes are the float 1.0.
    bits = (bits << 6) | static_cast<std::uint32_t>(at - digits);
    if (++count == 4) {
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
                                 static_cast<std::uint8_t>(bits)});
      bits = 0;
      count = 0;
    }
  }
  // Three leftover characters hold 18 bits, two bytes and two padding bits; two hold 12, one byte
  // and four padding bits.
  if (count == 3) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(bits >> 10), static_cast<std::uint8_t>(bits >> 2)});
  if (count == 2) bytes.push_back(static_cast<std::uint8_t>(bits >> 4));
  const std::size_t offset = a.value("byteOffset", std::size_t{0}) + view.value("byteOffset", std::size_t{0});
  // Values are read as contiguous floats, so a VEC3 accessor with count 4 needs 12 floats, or 48
  // bytes.
  const std::size_t n = a.at("count").get<std::size_t>() * (a.at("type") == "SCALAR" ? 1 : a.at("type") == "VEC3" ? 3 : 4);
  std::vector<float> values(n);
  if (offset + n * sizeof(float) > bytes.size()) {
    ADD_FAILURE() << "accessor " << accessor << " runs past its buffer";
    return {};
  }
  std::memcpy(values.data(), bytes.data() + offset, n * sizeof(float));
  return values;
}

std::vector<float> ChannelKeyTimes(const nlohmann::ordered_json& doc, const std::string& name) {
  const auto& nodes = doc.at("nodes");
  for (const auto& animation : doc.value("animations", nlohmann::ordered_json::array())) {
    for (const auto& channel : animation.at("channels")) {
      const auto& target = channel.at("target");
      if (!target.contains("node") || nodes.at(target.at("node").get<std::size_t>()).value("name", "") != name) continue;
      const auto& sampler = animation.at("samplers").at(channel.at("sampler").get<std::size_t>());
      return AccessorFloats(doc, sampler.at("input").get<std::size_t>());
    }
  }
  // Unlike ChannelKeyCounts, which returns an empty list, finding no channel fails the test here.
  ADD_FAILURE() << "no channel targets '" << name << "'";
  return {};
}

double AngleDegrees(const Point3& a, const Point3& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  // A chord is 2 sin(angle / 2): perpendicular directions give 1.414, half of it has an arcsine of
  // 45 degrees, doubled to 90. The clamp keeps rounding on opposite directions from making asin
  // return NaN.
  return 2.0 * std::asin(std::min(1.0, std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0)) * 180.0 / M_PI;
}

} // namespace clitest
