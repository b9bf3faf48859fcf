// Each folder of the source tree may include only itself and the layers below it: the module sees
// the host's declarations but never the runtime, the script format is pure, the scene layer names
// no file format, and no format knows the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  const char* folder;
  std::vector<std::string> mayInclude;  // top folders ("host") or folders ("host/geometry")
};

const std::vector<Layer> kLayers = {
    {"host/geometry", {"host/geometry"}},
    {"host/sdk", {"host"}},
    {"host/win32", {"host/win32"}},
    {"base", {"base", "host/geometry"}},
    {"script", {"script", "base"}},
    {"geometry", {"geometry", "base", "host/geometry"}},
    {"resources", {"resources"}},
    {"plugin", {"plugin", "host", "base", "script", "geometry", "resources"}},
    {"runtime", {"runtime", "base", "host"}},
    {"scene", {"scene", "runtime", "base", "host"}},
    {"formats", {"formats", "scene", "runtime", "base", "host"}},
    {"plot", {"plot", "scene", "script", "geometry", "runtime", "base", "host"}},
    {"cli", {"cli", "plot", "formats", "scene", "script", "geometry", "runtime", "base", "resources", "host"}},
};

bool Allowed(const Layer& layer, const std::string& included) {
  for (const std::string& prefix : layer.mayInclude) {
    if (included.compare(0, prefix.size() + 1, prefix + "/") == 0) return true;
  }
  return false;
}

/// Every project include ("folder/File.h") of the sources below root/folder, with where it stands.
std::vector<std::pair<std::string, std::string>> ProjectIncludes(const fs::path& root, const std::string& folder) {
  static const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+/[^"]+)\")");
  std::vector<std::pair<std::string, std::string>> found;
  if (!fs::is_directory(root / folder)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".rc")) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (std::regex_search(line, m, include)) {
        found.emplace_back(m[1].str(), fs::relative(entry.path(), root).string() + ":" + std::to_string(n));
      }
    }
  }
  return found;
}

class LayerTest : public testing::TestWithParam<Layer> {};

TEST_P(LayerTest, IncludesOnlyLayersBelow) {
  const Layer& layer = GetParam();
  for (const auto& [included, where] : ProjectIncludes(TOLVARIN_SOURCE_DIR, layer.folder)) {
    EXPECT_TRUE(Allowed(layer, included)) << where << " includes \"" << included << "\", above " << layer.folder;
  }
}

void PrintTo(const Layer& layer, std::ostream* out) { *out << layer.folder; }

INSTANTIATE_TEST_SUITE_P(Tree, LayerTest, testing::ValuesIn(kLayers), [](const testing::TestParamInfo<Layer>& info) {
  std::string name = info.param.folder;
  for (char& c : name) if (c == '/') c = '_';
  return name;
});

// The rule itself: a scene-layer source that names a format, or a module source that reaches into
// the runtime, is caught.
const Layer& Named(const std::string& folder) {
  for (const Layer& layer : kLayers) if (folder == layer.folder) return layer;
  throw std::invalid_argument(folder);
}

TEST(LayerRule, RefusesIncludesFromAbove) {
  EXPECT_FALSE(Allowed(Named("scene"), "formats/gltf/Document.h"));
  EXPECT_FALSE(Allowed(Named("plugin"), "runtime/scene/Node.h"));
  EXPECT_FALSE(Allowed(Named("script"), "host/geometry/Point3.h"));
  EXPECT_FALSE(Allowed(Named("geometry"), "host/sdk/Scene.h"));
  EXPECT_FALSE(Allowed(Named("base"), "runtime/scene/Node.h"));
  EXPECT_FALSE(Allowed(Named("base"), "host/win32/Windows.h"));
  EXPECT_TRUE(Allowed(Named("plugin"), "base/Result.h"));
  EXPECT_TRUE(Allowed(Named("formats"), "scene/SceneDescription.h"));
}

// An include of "Scene.h" must name one file: no source outside host/sdk shares a base name with
// one of its headers.
TEST(SdkNames, NoOtherSourceSharesAnSdkHeadersBaseName) {
  const fs::path root = TOLVARIN_SOURCE_DIR;
  std::vector<std::string> sdkNames;
  for (const auto& entry : fs::directory_iterator(root / "host/sdk")) {
    if (entry.path().extension() == ".h") sdkNames.push_back(entry.path().stem().string());
  }
  ASSERT_FALSE(sdkNames.empty());
  for (const auto& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || name.front() == '.' || name == "build" || name == "node_modules") continue;
    for (auto it = fs::recursive_directory_iterator(top.path()); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && it->path() == root / "host/sdk") {
        it.disable_recursion_pending();
        continue;
      }
      const std::string ext = it->path().extension().string();
      if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      for (const std::string& sdk : sdkNames) {
        EXPECT_NE(it->path().stem().string(), sdk)
            << fs::relative(it->path(), root).string() << " shares its name with host/sdk/" << sdk << ".h";
      }
    }
  }
}

} // namespace
