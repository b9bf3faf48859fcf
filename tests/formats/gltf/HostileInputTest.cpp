// Scene files made to end the process, to make it run out of memory or time, or to flood the
// terminal, and scenes read from standard input: each is refused with a message naming the fault,
// or read and written back whole, with each kind of warning said once. Read through the format
// row, as the tool reads; every scene it writes is loaded back; nothing else is left on disk.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "GltfTestSupport.h"
#include "formats/gltf/GltfFormat.h"

namespace gltftest {
namespace {

/// A camera node with one animated translation: a scene every case can spoil.
Fixture CameraScene() {
  Fixture f;
  f.Add("cameras", {{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}}}});
  const int cam = f.AddNode({{"name", "Cam"}, {"camera", 0}});
  f.AddChannel("Flight", cam, "translation", {0.0f, 1.0f}, {0, 0, 0, 1, 2, 3});
  return f;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> Edited(const std::function<void(json&)>& edit) {
  json doc = CameraScene().GltfJson();
  edit(doc);
  return Bytes(doc.dump());
}

/// {"asset":...,"extras": and depth arrays (or objects) around nothing}.
std::vector<std::uint8_t> Nested(std::size_t depth, bool objects) {
  std::string text = R"({"asset":{"version":"2.0"},"extras":)";
  for (std::size_t i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
  text += "0";
  for (std::size_t i = 0; i < depth; ++i) text += objects ? "}" : "]";
  return Bytes(text + "}");
}

/// Accessor 0 (the key times) without its buffer view and with count keys.
std::vector<std::uint8_t> TimesWithoutData(std::uint64_t count) {
  return Edited([&](json& d) {
    d["accessors"][0].erase("bufferView");
    d["accessors"][0]["count"] = count;
  });
}

/// The camera scene and n channels of kind, each a pointer or path the host does not apply.
std::vector<std::uint8_t> Unapplied(int n, const std::function<json(int)>& target) {
  return Edited([&](json& d) {
    for (int i = 0; i < n; ++i) d["animations"][0]["channels"].push_back({{"sampler", 0}, {"target", target(i)}});
  });
}

json Pointer(const std::string& pointer) {
  return {{"path", "pointer"}, {"extensions", {{"KHR_animation_pointer", {{"pointer", pointer}}}}}};
}

struct InputCase {
  const char* name;
  /// The files of the case, the scene first; its name's extension is the scene's.
  std::function<std::map<std::string, std::vector<std::uint8_t>>()> files;
  /// Read from standard input (the scene's bytes as Source::content), not from its path.
  bool fromStandardInput = false;
  /// Every part must appear in the error; empty: the scene is read.
  std::vector<const char*> refusal;
  /// When read: every part must appear in the one warning there is; empty: no warning.
  std::vector<const char*> warning;
};

using Files = std::map<std::string, std::vector<std::uint8_t>>;

Files Scene(const char* name, std::vector<std::uint8_t> bytes) { return {{name, std::move(bytes)}}; }

enum Origin { kFromPath, kFromStandardInput };

InputCase Refused(const char* name, std::function<Files()> files, std::vector<const char*> refusal,
                  Origin origin = kFromPath) {
  return {name, std::move(files), origin == kFromStandardInput, std::move(refusal), {}};
}

InputCase Read(const char* name, std::function<Files()> files, std::vector<const char*> warning = {},
               Origin origin = kFromPath) {
  return {name, std::move(files), origin == kFromStandardInput, {}, std::move(warning)};
}

std::vector<InputCase> Cases() {
  const std::uint64_t k2to32 = 4294967296ull;
  return {
      // Nesting that would overflow the stack of anything recursive, or indent an output to
      // a thousand times its input.
      Refused("extras nested 20,000 deep", [] { return Scene("deep.gltf", Nested(20000, false)); },
              {"nest more than 128 deep", "line 1"}),
      Refused("objects nested 10,000 deep", [] { return Scene("deep.gltf", Nested(10000, true)); },
              {"nest more than 128 deep"}),
      Read("nesting at the limit", [] { return Scene("limit.gltf", Nested(127, false)); }),
      // Counts that would allocate what the file does not hold.
      Refused("key times without data, 2^40 of them", [] { return Scene("count.gltf", TimesWithoutData(1ull << 40)); },
              {"accessor 0", "no bufferView", "cannot increase"}),
      Refused("key times without data, 2^28 of them", [] { return Scene("count.gltf", TimesWithoutData(1ull << 28)); },
              {"accessor 0", "no bufferView", "cannot increase"}),
      Refused("key values without data, 2^40 of them",
              [] {
                return Scene("count.gltf", Edited([](json& d) {
                               d["accessors"][1].erase("bufferView");
                               d["accessors"][1]["count"] = 1ull << 40;
                             }));
              },
              {"1099511627776 values for 2 key times"}),
      // An object of 100,000 keys, which a parser that finds each key by a linear search takes
      // half a minute over.
      Read("an object of 100,000 keys",
           [] {
             std::string text = CameraScene().GltfJson().dump();
             std::string keys = ",\"extras\":{";
             for (int i = 0; i < 100000; ++i) keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
             text.insert(text.size() - 1, keys + "}");
             return Scene("keys.gltf", Bytes(text));
           }),
      // Indices beyond 32 bits, which a reader that cuts them to int would take for 0.
      Refused("default scene 2^32", [=] { return Scene("index.gltf", Edited([=](json& d) { d["scene"] = k2to32; })); },
              {"scene 4294967296 does not exist"}),
      Refused("camera 2^32",
              [=] { return Scene("index.gltf", Edited([=](json& d) { d["nodes"][0]["camera"] = k2to32; })); },
              {"node 0: camera 4294967296 does not exist"}),
      Refused("child 2^32",
              [=] { return Scene("index.gltf", Edited([=](json& d) { d["nodes"][0]["children"] = {k2to32}; })); },
              {"node 0: child 4294967296 does not exist"}),
      Refused("channel node 2^32",
              [=] {
                return Scene("index.gltf", Edited([=](json& d) {
                               d["animations"][0]["channels"][0]["target"]["node"] = k2to32;
                             }));
              },
              {"target.node 4294967296 does not exist"}),
      Refused("sampler input 2^32",
              [=] {
                return Scene("index.gltf",
                             Edited([=](json& d) { d["animations"][0]["samplers"][0]["input"] = k2to32; }));
              },
              {"sampler 0: input 4294967296 does not exist"}),
      Refused("negative index", [] { return Scene("index.gltf", Edited([](json& d) { d["nodes"][0]["camera"] = -1; })); },
              {"camera -1 is not an index"}),
      Refused("index 0.5", [] { return Scene("index.gltf", Edited([](json& d) { d["scene"] = 0.5; })); },
              {"scene 0.5 is not an index"}),
      // Buffers that would be filled twice from one BIN chunk, or not at all.
      Refused("glb with two buffers without a uri",
              [] {
                Fixture f = CameraScene();
                json doc = f.doc;
                doc["buffers"] = json::array({{{"byteLength", f.bin.size()}}, {{"byteLength", f.bin.size()}}});
                doc["bufferViews"][1]["buffer"] = 1;
                return Scene("two.glb", GlbBytes(doc.dump(), f.bin));
              },
              {"buffers[1] has no uri", "only buffers[0]"}),
      Refused("gltf buffer without a uri",
              [] { return Scene("nouri.gltf", Edited([](json& d) { d["buffers"][0].erase("uri"); })); },
              {"buffers[0] has no uri", "no BIN chunk"}),
      Refused("data URI with a character that is not Base64",
              [] {
                return Scene("b64.gltf", Edited([](json& d) {
                               std::string uri = d["buffers"][0]["uri"];
                               uri[uri.find(',') + 5] = '*';
                               d["buffers"][0]["uri"] = uri;
                             }));
              },
              {"buffers[0].uri", "'*' at character 4"}),
      Refused("data URI that is not Base64",
              [] { return Scene("b64.gltf", Edited([](json& d) { d["buffers"][0]["uri"] = "data:text/plain,hello"; })); },
              {"buffers[0].uri", "without Base64"}),
      // Long data URIs skip the JSON parser and come back as they were.
      Read("long data URI in extras and a string like a lifted one",
           [] {
             return Scene("strings.gltf", Edited([](json& d) {
                            d["extras"] = {{"blob", "data:x;base64," + std::string(5000, 'A')},
                                           {"fake", std::string(1, '\0') + "tlv-0000000000000000-0"}};
                          }));
           }),
      // Warnings said once, whatever the count.
      Read("47 animation pointers the host does not apply",
           [] {
             return Scene("pointers.gltf", Unapplied(47, [](int i) {
                            return Pointer(i % 2 == 0 ? "/cameras/0/orthographic/xmag" : "/cameras/0/orthographic/ymag");
                          }));
           },
           {"47 animation pointers not applied: xmag, ymag (the host animates"}),
      Read("2000 channels of a path the host does not apply",
           [] { return Scene("paths.gltf", Unapplied(2000, [](int) { return json{{"node", 0}, {"path", "weights"}}; })); },
           {"2000 channels not applied, of paths: weights"}),
      Read("a missing image",
           [] {
             return Scene("image.gltf",
                          Edited([](json& d) { d["images"] = json::array({{{"uri", "EmissionPattern.jpg"}}}); }));
           },
           {"image 'EmissionPattern.jpg' is not in the scene's folder", "cameras need no image"}),
      // Standard input: only what the scene carries inside it.
      Read("gltf with a data URI from standard input", [] { return Scene("-.gltf", Bytes(CameraScene().GltfJson().dump())); },
           {}, kFromStandardInput),
      Read("glb from standard input", [] { return Scene("-.glb", GlbBytes(CameraScene().GltfJson().dump(), {})); }, {},
           kFromStandardInput),
      Refused("buffer file from standard input",
              [] {
                auto files = Scene("-.gltf", Bytes(CameraScene().GltfJson("data.bin").dump()));
                files["data.bin"] = CameraScene().bin;
                return files;
              },
              {"buffers[0].uri 'data.bin'", "standard input", "no folder"}, kFromStandardInput),
      Refused("image file from standard input",
              [] { return Scene("-.gltf", Edited([](json& d) { d["images"] = json::array({{{"uri", "tex.png"}}}); })); },
              {"images[0].uri 'tex.png'", "standard input"}, kFromStandardInput),
  };
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

gltf::CameraAnimation AddedCamera() {
  gltf::CameraAnimation c;
  c.name = "Added";
  c.yfov = 0.7;
  c.times = {0.0f, 0.5f};
  c.translations = {1, 2, 3, 4, 5, 6};
  c.rotations = {0, 0, 0, 1, 0, 0, 0, 1};
  return c;
}

TEST(HostileInputs, AreRefusedOrReadAndWrittenBackWhole) {
  for (const InputCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchFolder tmp{"gltf"};
    const auto files = c.files();
    for (const auto& [name, bytes] : files) WriteBytes(tmp / name, bytes);
    const auto& [sceneName, sceneBytes] = *files.begin();
    formats::Source source{tmp / sceneName, std::nullopt};
    if (c.fromStandardInput) source = formats::Source{"-", sceneBytes};
    const auto before = Listing(tmp.Path());

    auto read = gltf::kGltfFormat.read(source, formats::ReadOptions{});
    if (!c.refusal.empty()) {
      ASSERT_FALSE(read.ok());
      for (const char* part : c.refusal) EXPECT_NE(read.error().What().find(part), std::string::npos) << read.error().What();
      if (c.fromStandardInput) {
        EXPECT_NE(read.error().What().find("standard input"), std::string::npos);
      }
      EXPECT_EQ(Listing(tmp.Path()), before);
      continue;
    }
    ASSERT_TRUE(read.ok()) << read.error().What();
    const auto& warnings = (*read)->description.warnings;
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      for (const char* part : c.warning) EXPECT_NE(warnings[0].find(part), std::string::npos) << warnings[0];
    }
    EXPECT_EQ((*read)->files.size(), c.fromStandardInput ? 0u : 1u);

    const gltf::CameraAnimation camera = AddedCamera();
    // Read as the library reads (a JSON parse the tests of JsonText hold to the JSON library's):
    // the library's own parse would take half a minute over the object of 100,000 keys.
    const json input = gltf::LoadDocument(tmp / sceneName)->json;
    for (const char* out : {"out.gltf", "out.glb"}) {
      SCOPED_TRACE(out);
      // A write adds the camera to the base it is given: each output starts from a fresh read.
      auto base = gltf::kGltfFormat.read(source, formats::ReadOptions{});
      ASSERT_TRUE(base.ok());
      const gltf::Status written = gltf::kGltfFormat.write(base->get(), &camera, tmp / out);
      ASSERT_TRUE(written.ok()) << written.error().What();
      auto back = gltf::kGltfFormat.read(formats::Source{tmp / out, std::nullopt}, formats::ReadOptions{});
      ASSERT_TRUE(back.ok()) << back.error().What();
      EXPECT_EQ((*back)->description.nodes.size(), (*read)->description.nodes.size() + 1);
      // What the input held besides its buffers comes back as it was, however long or odd.
      const json& output = static_cast<const gltf::GltfFile&>(**back).document.json;
      if (input.contains("extras")) {
        EXPECT_EQ(output["extras"], input["extras"]);
      }
      EXPECT_LT(fs::file_size(tmp / out), 2 * sceneBytes.size() + 4096) << "the output grew faster than the input";
    }
    auto expected = before;
    expected.insert({"out.gltf", "out.glb"});
    EXPECT_EQ(Listing(tmp.Path()), expected);
  }
}

} // namespace
} // namespace gltftest
