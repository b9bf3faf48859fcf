#include "SceneProbe.h"

#include <cmath>

#include <gtest/gtest.h>

#include "formats/gltf/Document.h"
#include "scene/SceneBuilder.h"
#include "formats/gltf/SceneReader.h"
#include "runtime/scene/ActiveScene.h"
#include "runtime/scene/Scene.h"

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
  runtime::ActiveSceneScope active(scene);
  runtime::Node* node = scene.FindNode(name);
  if (!node) {
    ADD_FAILURE() << file << " has no node '" << name << "'";
    return {};
  }
  std::vector<CameraPose> poses;
  for (int f = 0; f < frames; ++f) {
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
      if (!target.contains("node") || nodes.at(target.at("node").get<std::size_t>()).value("name", "") != name) continue;
      const auto& sampler = animation.at("samplers").at(channel.at("sampler").get<std::size_t>());
      counts.push_back(doc.at("accessors").at(sampler.at("input").get<std::size_t>()).at("count").get<long long>());
    }
  }
  return counts;
}

double AngleDegrees(const Point3& a, const Point3& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return 2.0 * std::asin(std::min(1.0, std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0)) * 180.0 / M_PI;
}

} // namespace clitest
