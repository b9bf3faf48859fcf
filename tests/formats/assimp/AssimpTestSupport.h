#pragma once
// Fixtures for the FBX and Collada tests: the Blender files of tests/data/formats read in this
// process (the bounded child has tests of its own), built into a runtime scene, and cameras'
// world poses as the host evaluates them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/SceneFormat.h"
#include "formats/assimp/SceneReader.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/SceneDescription.h"

namespace assimptest {

namespace fs = std::filesystem;

/// tests/data/formats/name.
fs::path Fixture(const std::string& name);
std::vector<std::uint8_t> ReadBytes(const fs::path& file);
std::vector<std::uint8_t> Bytes(std::string_view text);

/// Reads bytes as kind in this process.
base::Result<scene::SceneDescription> ReadBytesAs(const std::vector<std::uint8_t>& bytes, assimp::FileKind kind,
                                                     const formats::ReadOptions& options = {});
/// Reads a fixture in this process, as FBX or Collada by its extension.
base::Result<scene::SceneDescription> ReadFixture(const std::string& name, const formats::ReadOptions& options = {});

/// A description built into a runtime scene; a refusal is a test failure (the scene is then empty).
std::unique_ptr<runtime::Scene> Build(const scene::SceneDescription& description);

/// The named camera's node; a test failure when there is none.
runtime::Node* CameraNode(runtime::Scene& scene, const std::string& name);

/// A camera's pose in the host world: position, view (its local -Z) and up (its local +Y made
/// perpendicular to the view, as a rigid camera's), both unit length.
struct Pose {
  Point3 position, view, up;
};
Pose PoseAt(runtime::Node& camera, TimeValue t);

/// The angle between two directions, in degrees.
double AngleDegrees(const Point3& a, const Point3& b);

/// A one-camera ASCII FBX 7.4: camera node "Cam" translated by (1, 2, 3) with no rotation, the
/// GlobalSettings properties given (P: lines), optional Objects and Connections added as given.
std::string AsciiFbx(const std::string& globalSettings, const std::string& objects = {},
                     const std::string& connections = {});

} // namespace assimptest
