// Each folder of the source tree may include only itself and the layers below it: the module sees
// the host's declarations but never the runtime, the script format is pure, the scene layer names
// no file format, and no format knows the command line.
#include <gtest/gtest.h>
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string folder;
  std::vector<std::string> mayInclude;  // top folders ("host") or folders ("host/geometry")
};

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

/// The build's table of layers (cmake/Layers.cmake, written out at configure time): the rule the
/// include roots enforce is the rule checked here. The line "unlayered: ..." names the top-level
/// folders that are no layer.
struct LayerTable {
  std::vector<Layer> layers;
  std::vector<std::string> unlayered;
};

const LayerTable& Table() {
  static const LayerTable table = [] {
    LayerTable t;
    std::ifstream in(TOLVARIN_LAYER_TABLE);
    for (std::string line; std::getline(in, line);) {
      const std::size_t colon = line.find(": ");
      if (colon == std::string::npos) continue;
      const std::string folder = line.substr(0, colon);
      std::vector<std::string> list = SplitList(line.substr(colon + 2));
      if (folder == "unlayered") {
        t.unlayered = std::move(list);
      } else {
        t.layers.push_back({folder, std::move(list)});
      }
    }
    return t;
  }();
  return table;
}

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

INSTANTIATE_TEST_SUITE_P(Tree, LayerTest, testing::ValuesIn(Table().layers), [](const testing::TestParamInfo<Layer>& info) {
  std::string name = info.param.folder;
  for (char& c : name) if (c == '/') c = '_';
  return name;
});

// The rule itself: a scene-layer source that names a format, or a module source that reaches into
// the runtime, is caught.
const Layer& Named(const std::string& folder) {
  for (const Layer& layer : Table().layers) if (folder == layer.folder) return layer;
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


// A top-level folder is a layer, holds only layers (host/), or is named as no layer: a new folder
// must be placed in the table before its code can build.
TEST(LayerTable, KnowsEveryTopLevelFolder) {
  const fs::path root = TOLVARIN_SOURCE_DIR;
  const LayerTable& table = Table();
  ASSERT_FALSE(table.layers.empty()) << "no layers read from " << TOLVARIN_LAYER_TABLE;
  auto isLayer = [&](const std::string& folder) {
    for (const Layer& layer : table.layers) if (layer.folder == folder) return true;
    return false;
  };
  auto isUnlayered = [&](const std::string& folder) {
    for (const std::string& name : table.unlayered) if (name == folder) return true;
    return false;
  };
  // The build folder may sit in the source tree (the presets put it in build/).
  const fs::path binary = fs::weakly_canonical(TOLVARIN_BUILD_DIR);
  for (const auto& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || name.front() == '.') continue;
    const fs::path inside = fs::relative(binary, fs::weakly_canonical(top.path()));
    if (!inside.empty() && *inside.begin() != "..") continue;
    if (isLayer(name) || isUnlayered(name)) continue;
    bool holdsLayers = false;
    for (const auto& sub : fs::directory_iterator(top.path())) {
      if (!sub.is_directory()) continue;
      const std::string folder = name + "/" + sub.path().filename().string();
      EXPECT_TRUE(isLayer(folder)) << folder << " is in no layer of cmake/Layers.cmake";
      holdsLayers = true;
    }
    EXPECT_TRUE(holdsLayers) << name << "/ is in no layer of cmake/Layers.cmake, nor named as no layer";
  }
}

/// What a command prints on its standard output.
std::string Output(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    ::pclose(pipe);
  }
  return out;
}

struct Symbol {
  char type = 0;
  std::string name;
  std::string version;  // after the '@', empty for a symbol of no versioned library
};

/// The dynamic symbols nm lists with options ("--undefined-only", "--defined-only").
std::vector<Symbol> DynamicSymbols(const std::string& library, const std::string& options) {
  std::vector<Symbol> symbols;
  std::stringstream lines(Output(std::string(TOLVARIN_NM) + " -D " + options + " '" + library + "'"));
  for (std::string line; std::getline(lines, line);) {
    std::stringstream fields(line);
    std::vector<std::string> parts;
    for (std::string part; fields >> part;) parts.push_back(part);
    if (parts.size() < 2) continue;
    Symbol s;
    s.type = parts[parts.size() - 2][0];
    s.name = parts.back();
    if (const std::size_t at = s.name.find('@'); at != std::string::npos) {
      s.version = s.name.substr(s.name.find_first_not_of('@', at));
      s.name.resize(at);
    }
    symbols.push_back(s);
  }
  return symbols;
}

std::string Demangled(const std::string& name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  std::string out = status == 0 && text != nullptr ? text : name;
  std::free(text);
  return out;
}

/// The function or class a demangled symbol names: "CStr::~CStr()" gives "CStr",
/// "Animatable::EnumAnimTree(AnimEnum*, Animatable*, int)" gives "EnumAnimTree".
std::string Identifier(const std::string& demangled) {
  std::string name = demangled.substr(0, demangled.find('('));
  if (const std::size_t colons = name.rfind("::"); colons != std::string::npos) name = name.substr(colons + 2);
  if (!name.empty() && name.front() == '~') name.erase(0, 1);
  return name;
}

/// The text of every header below folder.
std::string HeaderText(const fs::path& folder) {
  std::string text;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return text;
}

// The module needs from outside only the system's libraries (versioned symbols, or a sanitizer's
// runtime), the host geometry, and of the host's core library what the SDK and the
// Windows subset declare.
TEST(ModuleSymbols, ComeFromTheSdkTheWin32SubsetAndTheHostGeometry) {
  std::set<std::string> geometry, runtime;
  for (const Symbol& s : DynamicSymbols(TOLVARIN_HOST_GEOMETRY_LIBRARY, "--defined-only")) geometry.insert(s.name);
  for (const Symbol& s : DynamicSymbols(TOLVARIN_RUNTIME_LIBRARY, "--defined-only")) runtime.insert(s.name);
  ASSERT_FALSE(geometry.empty()) << "nm read nothing from " << TOLVARIN_HOST_GEOMETRY_LIBRARY;
  // What a sanitizer's runtime, which the module loads in a sanitized build, exports: it stands
  // in for the C library's functions and the allocation operators, without versions.
  std::set<std::string> sanitizer;
  static const std::regex sanitizerLibrary("/lib(asan|ubsan|lsan|tsan|clang_rt)[^/]*$");
  std::stringstream loaded(Output("ldd '" + std::string(TOLVARIN_MODULE_PATH) + "'"));
  for (std::string line; std::getline(loaded, line);) {
    const std::size_t arrow = line.find("=> /");
    if (arrow == std::string::npos) continue;
    const std::string library = line.substr(arrow + 3, line.find(" (", arrow) - arrow - 3);
    if (!std::regex_search(library, sanitizerLibrary)) continue;
    for (const Symbol& s : DynamicSymbols(library, "--defined-only")) sanitizer.insert(s.name);
  }
  const std::string declared = HeaderText(fs::path(TOLVARIN_SOURCE_DIR) / "host/sdk") +
                               HeaderText(fs::path(TOLVARIN_SOURCE_DIR) / "host/win32");
  int fromHostGeometry = 0, fromHost = 0;
  for (const Symbol& s : DynamicSymbols(TOLVARIN_MODULE_PATH, "--undefined-only")) {
    if (s.type == 'w' || s.type == 'v') continue;  // weak: nothing the module needs
    const std::string shown = Demangled(s.name);
    if (!s.version.empty()) {
      static const std::regex system("^(GLIBC|GLIBCXX|CXXABI|GCC)_[0-9.]+$");
      EXPECT_TRUE(std::regex_match(s.version, system)) << shown << " comes from " << s.version;
      continue;
    }
    if (geometry.count(s.name) != 0) {
      ++fromHostGeometry;
      continue;
    }
    if (runtime.count(s.name) == 0) {
      if (sanitizer.count(s.name) != 0) continue;
      ADD_FAILURE() << shown << " is defined by neither the host geometry nor the host's core";
      continue;
    }
    const std::regex word("\\b" + Identifier(shown) + "\\b");
    EXPECT_TRUE(std::regex_search(declared, word)) << shown << " is the host's, but neither host/sdk nor host/win32 declares it";
    ++fromHost;
  }
  EXPECT_GT(fromHostGeometry, 0) << "the module uses the host geometry";
  EXPECT_GT(fromHost, 0) << "the module calls the host";
}

} // namespace
