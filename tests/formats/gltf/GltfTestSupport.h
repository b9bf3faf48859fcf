#pragma once
// Fixtures for the scene-file tests: temporary folders, glTF documents built in memory and
// written as .gltf or .glb by code independent of the library under test, and the validator.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TestFiles.h"

#include "tests/support/GltfValidator.h"

#include "base/Result.h"
#include "formats/gltf/SceneReader.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/SceneDescription.h"

namespace gltftest {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

void WriteBytes(const fs::path& file, std::span<const std::uint8_t> bytes);
void WriteText(const fs::path& file, std::string_view text);
std::vector<std::uint8_t> ReadBytes(const fs::path& file);
std::span<const std::uint8_t> AsBytes(std::string_view s);

std::string Base64(std::span<const std::uint8_t> bytes);
/// The bytes of a base64 data URI; empty when it is not one.
std::vector<std::uint8_t> DataUriBytes(const std::string& uri);

/// A .glb of the JSON text (padded with blanks) and, unless empty, a BIN chunk (padded with zeros).
std::vector<std::uint8_t> GlbBytes(std::string_view jsonText, std::span<const std::uint8_t> bin);

/// The JSON and BIN chunks of a .glb, checked only as far as a test needs.
struct GlbParts {
  std::uint32_t declaredLength = 0;
  std::uint32_t jsonLength = 0, binLength = 0;
  std::string jsonText;
  std::vector<std::uint8_t> bin;
  bool hasBin = false;
};
GlbParts SplitGlbForTest(const std::vector<std::uint8_t>& file);

/// The JSON of a written .gltf or .glb.
json ReadJson(const fs::path& file);

/// A glTF document under construction; float data collects in buffer 0.
class Fixture {
public:
  Fixture();
  json doc;
  std::vector<std::uint8_t> bin;

  /// A bufferView and accessor of the values (count = values / components of type); key times
  /// (SCALAR) get min and max. Returns the accessor index.
  int AddFloats(const std::vector<float>& values, const char* type);
  /// Appends to a top-level array and returns the index.
  int Add(const char* list, json object);
  /// A node, root of scene 0 when root is true.
  int AddNode(json node, bool root = true);
  /// One sampler and one channel (target.node and path) in animation `animation` (created by
  /// name when missing); returns the animation index.
  int AddChannel(const std::string& animation, int node, const char* path, const std::vector<float>& times,
                 const std::vector<float>& values, const char* interpolation = "LINEAR");
  /// As AddChannel, for a KHR_animation_pointer target.
  int AddPointerChannel(const std::string& animation, const std::string& pointer, const std::vector<float>& times,
                        const std::vector<float>& values, const char* interpolation = "LINEAR");

  /// The document with buffer 0 as a data URI (or as the file binName beside it).
  json GltfJson(const std::string& binName = {}) const;
  /// Writes a .gltf (and the .bin when binName is given) and returns the path.
  fs::path WriteGltf(const fs::path& file, const std::string& binName = {}) const;
  /// Writes a .glb with buffer 0 in its BIN chunk.
  fs::path WriteGlb(const fs::path& file) const;

private:
  int AnimationIndex(const std::string& name);
  int AddSampler(int animation, const std::vector<float>& times, const std::vector<float>& values,
                 const char* interpolation, const char* valueType);
};

/// LoadDocument and ReadScene in one, the error as a plain message.
gltf::Result<gltf::SceneDescription> ReadSceneFile(const fs::path& file, const gltf::ReadOptions& options = {});

/// A file read and built into a runtime scene, with the description it was built from.
struct Built {
  gltf::SceneDescription description;
  std::unique_ptr<runtime::Scene> scene = std::make_unique<runtime::Scene>();
};

/// ReadSceneFile and BuildScene; a failure of either is a test failure (the scene is then empty).
Built Build(const fs::path& file, const gltf::ReadOptions& options = {});

} // namespace gltftest

/// Expects the files clean under the glTF validator; where it is missing only this check is left
/// out (a failure in CI).
#define EXPECT_VALID_GLTF(...)                                                                   \
  do {                                                                                           \
    std::vector<std::string> files_;                                                             \
    for (const auto& f_ : {__VA_ARGS__}) files_.push_back(::std::filesystem::path(f_).string()); \
    ::testsupport::ExpectValidGltf(files_);                                                      \
  } while (0)
