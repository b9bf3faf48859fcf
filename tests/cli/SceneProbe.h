#pragma once
// Looking into the scene files the tool writes: their JSON, and a camera's world transform at
// every frame as the host runtime evaluates it.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/geometry/Point3.h"

namespace clitest {

/// A camera's place at one frame, in the host's axes; view and up are unit directions.
struct CameraPose {
  Point3 position;
  Point3 view;
  Point3 up;
};

/// The poses of the camera node `name` at frames 0 to frames - 1 of the scene's frame rate. Fails
/// the current test (and gives nothing) when the file does not load or has no such node.
std::vector<CameraPose> CameraPoses(const std::filesystem::path& file, const std::string& name, int frames);

/// The JSON of a .gltf or .glb file; fails the current test when it does not load.
nlohmann::ordered_json SceneJson(const std::filesystem::path& file);

/// The number of keys of each animation channel that targets the node named `name`.
std::vector<long long> ChannelKeyCounts(const nlohmann::ordered_json& doc, const std::string& name);

/// The floats of an accessor of a .gltf whose buffers are data URIs (as the tool writes them).
std::vector<float> AccessorFloats(const nlohmann::ordered_json& doc, std::size_t accessor);

/// The key times (seconds) of the first animation channel that targets the node named `name`.
std::vector<float> ChannelKeyTimes(const nlohmann::ordered_json& doc, const std::string& name);

/// The angle between two unit directions in degrees, from their chord (well conditioned near 0).
double AngleDegrees(const Point3& a, const Point3& b);

} // namespace clitest
