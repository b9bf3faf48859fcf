// Damaged and hostile scene files: each is refused with a message that names the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "GltfTestSupport.h"
#include "formats/gltf/Document.h"

namespace gltftest {
namespace {

/// A small valid scene: a camera node with one animated translation, a mesh-less helper child.
Fixture ValidScene() {
  // The child is added first because the camera node's JSON needs its index. The edits below rely
  // on the resulting numbers: node 0 is the child, node 1 the camera, accessor 0 the two key times
  // (8 bytes in bufferView 0) and accessor 1 the two translations (24 bytes in bufferView 1). That
  // makes a 32-byte buffer, and changing the order or the key count breaks the indices and sizes
  // in the expected messages.
  Fixture f;
  f.Add("cameras", {{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}}}});
  const int child = f.AddNode({{"name", "Child"}}, false);
  const int cam = f.AddNode({{"name", "Cam"}, {"camera", 0}, {"children", {child}}});
  f.AddChannel("Flight", cam, "translation", {0.0f, 1.0f}, {0, 0, 0, 1, 2, 3});
  return f;
}

// Declares buffer 0 with no uri, which ties it to the BIN chunk that GlbBytes writes after the
// JSON.
std::vector<std::uint8_t> Glb(const Fixture& f) {
  json doc = f.doc;
  doc["buffers"] = json::array({{{"byteLength", f.bin.size()}}});
  return GlbBytes(doc.dump(), f.bin);
}

// Overwrites four bytes in place, low byte first; at + 3 must lie inside b. The cases use it on
// the fields GlbBytes lays out: version at 4, total length at 8, first chunk's length at 12 and
// its type at 16, with the JSON text starting at 20.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

/// A fixture edited through its JSON, written as a .gltf with a data URI.
std::vector<std::uint8_t> Edited(const std::function<void(json&)>& edit) {
  // The data URI is already encoded when the edit runs, so an edit changes only what the JSON
  // claims about the 32 bytes, not the bytes themselves.
  json doc = ValidScene().GltfJson();
  edit(doc);
  const std::string text = doc.dump();
  return {text.begin(), text.end()};
}

// One damaged file and the text its refusal must contain. The bytes come from a function, so a
// case is built only when the loop reaches it.
struct DamageCase {
  const char* name;
  const char* extension;
  std::function<std::vector<std::uint8_t>()> bytes;
  std::vector<const char*> message; ///< every part must appear
};

// Each case starts from a fresh ValidScene and breaks one thing, so the message can be tied to
// that fault. The bounds cases follow from its sizes: three translations need 36 bytes of a
// 24-byte view, key times moved by 8 start at the end of their 8-byte view, a 24-byte view moved
// to offset 20 ends at 44 of 32, and a stride of 8 is less than the 12 bytes of a VEC3.
std::vector<DamageCase> Cases() {
  return {
      // .glb container
      {"glb shorter than its header", ".glb", [] { auto b = Glb(ValidScene()); b.resize(10); return b; },
       {"truncated .glb", "10 bytes"}},
      {"glb cut short", ".glb", [] { auto b = Glb(ValidScene()); b.resize(b.size() - 9); return b; },
       {"truncated .glb", "the header declares"}},
      {"glb with bytes after its declared length", ".glb", [] { auto b = Glb(ValidScene()); b.resize(b.size() + 4); return b; },
       {"damaged .glb", "the header declares"}},
      {"glb chunk longer than the file", ".glb", [] { auto b = Glb(ValidScene()); PutU32(b, 12, 0x7FFFFFF0); return b; },
       {"truncated .glb", "chunk 0 declares 2147483632 bytes"}},
      {"glb BIN chunk longer than the file", ".glb",
       [] {
         // The BIN chunk starts right after the JSON, so its length field is found from the JSON
         // length stored at offset 12.
         auto b = Glb(ValidScene());
         const std::uint32_t json = b[12] | b[13] << 8 | b[14] << 16 | static_cast<std::uint32_t>(b[15]) << 24;
         // With the largest 32-bit length, a bounds check that added start and length in 32 bits
         // would wrap around and pass.
         PutU32(b, 20 + json, 0xFFFFFFFF);
         return b;
       },
       {"truncated .glb", "chunk 1 declares"}},
      {"glb chunk header cut", ".glb",
       [] {
         // The header's total is raised along with the size, so the length check passes and the
         // reader reaches the four spare bytes, too few for a chunk header.
         auto b = Glb(ValidScene());
         b.resize(b.size() + 4, 0);
         PutU32(b, 8, static_cast<std::uint32_t>(b.size()));
         return b;
       },
       {"truncated .glb", "no room for its 8-byte header"}},
      {"glb whose first chunk is BIN", ".glb", [] { auto b = Glb(ValidScene()); PutU32(b, 16, 0x004E4942); return b; },
       {"first chunk is not the JSON chunk"}},
      {"glb version 1", ".glb", [] { auto b = Glb(ValidScene()); PutU32(b, 4, 1); return b; }, {"version 1"}},
      {"glb without its magic", ".glb", [] { auto b = Glb(ValidScene()); b[0] = 'x'; return b; }, {"not a .glb"}},
      {"glb BIN smaller than buffer 0", ".glb",
       [] {
         // The buffer claims 32 + 64 = 96 bytes while the BIN chunk still holds 32.
         Fixture f = ValidScene();
         json doc = f.doc;
         doc["buffers"] = json::array({{{"byteLength", f.bin.size() + 64}}});
         return GlbBytes(doc.dump(), f.bin);
       },
       {"buffers[0].byteLength 96 is more than the 32 bytes of the BIN chunk"}},
      {"glb buffer 0 without a BIN chunk", ".glb",
       [] {
         // GlbBytes writes no BIN chunk at all when it is given no bytes.
         json doc = ValidScene().doc;
         doc["buffers"] = json::array({{{"byteLength", 32}}});
         return GlbBytes(doc.dump(), {});
       },
       {"buffers[0] has no uri and the .glb has no BIN chunk"}},
      // JSON
      {"bad JSON", ".gltf", [] { const std::string t = "{\"asset\": {\"version\": \"2.0\"},\n \"nodes\": [}"; return std::vector<std::uint8_t>(t.begin(), t.end()); },
       {"bad JSON", "line 2"}},
      {"JSON that is not an object", ".gltf", [] { const std::string t = "[1, 2]"; return std::vector<std::uint8_t>(t.begin(), t.end()); },
       {"not an object"}},
      {"no asset version", ".gltf", [] { return Edited([](json& d) { d.erase("asset"); }); }, {"asset.version is missing"}},
      {"glTF 1.0", ".gltf", [] { return Edited([](json& d) { d["asset"]["version"] = "1.0"; }); }, {"'1.0'"}},
      {"empty file", ".gltf", [] { return std::vector<std::uint8_t>{}; }, {"bad JSON"}},
      // bounds
      {"accessor past its buffer view", ".gltf", [] { return Edited([](json& d) { d["accessors"][1]["count"] = 3; }); },
       {"accessor 1", "run past the end of bufferView 1"}},
      {"accessor offset past its buffer view", ".gltf", [] { return Edited([](json& d) { d["accessors"][0]["byteOffset"] = 8; }); },
       {"accessor 0", "run past the end of bufferView 0"}},
      {"buffer view past its buffer", ".gltf", [] { return Edited([](json& d) { d["bufferViews"][1]["byteOffset"] = 20; }); },
       {"bufferView 1", "past the end of buffer 0"}},
      {"byte stride smaller than an element", ".gltf", [] { return Edited([](json& d) { d["bufferViews"][1]["byteStride"] = 8; }); },
       {"byteStride"}},
      // key times
      {"key times that do not increase", ".gltf",
       [] {
         // The name matches the animation ValidScene made, so this becomes its channel 1. The
         // third time repeats the second, which makes key 2 the first one that fails to increase.
         Fixture f = ValidScene();
         f.AddChannel("Flight", 1, "scale", {0.0f, 0.5f, 0.5f}, {1, 1, 1, 2, 2, 2, 3, 3, 3});
         const std::string t = f.GltfJson().dump();
         return std::vector<std::uint8_t>(t.begin(), t.end());
       },
       {"animation 'Flight' channel 1", "key times do not increase", "key 2"}},
      {"fewer values than key times", ".gltf",
       [] {
         // Six floats make two VEC3 values against three key times; AddChannel does not compare
         // the two counts.
         Fixture f = ValidScene();
         f.AddChannel("Flight", 1, "scale", {0.0f, 0.5f, 1.0f}, {1, 1, 1, 2, 2, 2});
         const std::string t = f.GltfJson().dump();
         return std::vector<std::uint8_t>(t.begin(), t.end());
       },
       {"channel 1", "2 values for 3 key times"}},
      // indices out of range
      {"scene node out of range", ".gltf", [] { return Edited([](json& d) { d["scenes"][0]["nodes"].push_back(7); }); },
       {"scene 0", "node 7 does not exist"}},
      {"child out of range", ".gltf", [] { return Edited([](json& d) { d["nodes"][0]["children"] = {9}; }); },
       {"node 0", "child 9 does not exist"}},
      {"default scene out of range", ".gltf", [] { return Edited([](json& d) { d["scene"] = 3; }); }, {"scene 3 does not exist"}},
      {"camera out of range", ".gltf", [] { return Edited([](json& d) { d["nodes"][1]["camera"] = 4; }); },
       {"node 1", "camera 4 does not exist"}},
      {"sampler input accessor out of range", ".gltf", [] { return Edited([](json& d) { d["animations"][0]["samplers"][0]["input"] = 12; }); },
       {"sampler 0", "12"}},
      {"buffer view out of range", ".gltf", [] { return Edited([](json& d) { d["accessors"][0]["bufferView"] = 5; }); },
       {"bufferView", "5"}},
      {"buffer out of range", ".gltf", [] { return Edited([](json& d) { d["bufferViews"][0]["buffer"] = 2; }); },
       {"buffer", "2"}},
      {"channel sampler out of range", ".gltf", [] { return Edited([](json& d) { d["animations"][0]["channels"][0]["sampler"] = 3; }); },
       {"channel 0", "sampler 3 does not exist"}},
      {"channel node out of range", ".gltf", [] { return Edited([](json& d) { d["animations"][0]["channels"][0]["target"]["node"] = 9; }); },
       {"channel 0", "target.node 9 does not exist"}},
      {"pointer to a missing node", ".gltf",
       [] {
         // The whole target is replaced, so the node index of the original channel is gone and
         // only the pointer names what is animated.
         return Edited([](json& d) {
           d["animations"][0]["channels"][0]["target"] = {
               {"path", "pointer"}, {"extensions", {{"KHR_animation_pointer", {{"pointer", "/nodes/9/translation"}}}}}};
         });
       },
       {"channel 0", "'/nodes/9/translation'", "the file has 2 nodes"}},
      {"pointer to a missing camera", ".gltf",
       [] {
         // The scene has camera 0 alone, so index 1 is the first that does not exist.
         return Edited([](json& d) {
           d["animations"][0]["channels"][0]["target"] = {
               {"path", "pointer"}, {"extensions", {{"KHR_animation_pointer", {{"pointer", "/cameras/1/perspective/yfov"}}}}}};
         });
       },
       {"channel 0", "names camera 1", "the file has 1 cameras"}},
      {"node that is its own ancestor", ".gltf", [] { return Edited([](json& d) { d["nodes"][0]["children"] = {1}; }); },
       {"cycle"}},
      {"node that is its own child", ".gltf", [] { return Edited([](json& d) { d["nodes"][1]["children"] = {1}; }); },
       {"node 1 is its own ancestor"}},
      {"cycle above a chain", ".gltf",
       [] {
         // Nodes 3 and 4 are each other's child, and node 2 hangs below them without being part of
         // the loop. No scene lists these three, so the check has to cover nodes that no scene
         // reaches, and the message must name a node on the loop rather than node 2.
         return Edited([](json& d) {
           d["nodes"].push_back(json::object());          // 2, below the cycle
           d["nodes"].push_back({{"children", {4}}});      // 3
           d["nodes"].push_back({{"children", {3, 2}}});   // 4
         });
       },
       {"node 4 is its own ancestor"}},
      {"child with two parents", ".gltf",
       [] {
         // Node 2 claims the child that node 1 already has. It is also listed in the scene, so the
         // second parent is its only fault.
         return Edited([](json& d) {
           d["nodes"].push_back({{"children", {0}}});
           d["scenes"][0]["nodes"].push_back(2);
         });
       },
       {"child 0 is already a child of node 1"}},
  };
}

TEST(DamagedFiles, AreRefusedWithAMessageNamingTheFault) {
  testsupport::ScratchFolder tmp{"gltf"};
  for (const DamageCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const fs::path file = tmp / (std::string("damaged") + c.extension);
    WriteBytes(file, c.bytes());
    // Loading and scene reading both run, so a case passes whichever of the two steps refuses the
    // file.
    auto scene = ReadSceneFile(file);
    // The message exists only on failure, so an accepted file ends the test here and later cases
    // do not run. A missing message part is only recorded, and the loop goes on.
    ASSERT_FALSE(scene.ok());
    const std::string& message = scene.error().message;
    for (const char* part : c.message) EXPECT_NE(message.find(part), std::string::npos) << message;
  }
}

// Long tracks are checked in ranges on several threads: the key named is still the first fault,
// whichever range holds it and whatever faults follow in later ones.
struct LongTrackFault {
  const char* name;
  const char* path;
  std::function<void(std::vector<float>& times, std::vector<float>& values)> damage;
  const char* message;
};

TEST(DamagedFiles, ALongTrackNamesItsFirstFault) {
  constexpr std::size_t kKeys = 300'000; // several ranges
  // In each case the damage is written out of key order and at keys far apart, so that neither the
  // order of the writes nor that of the threads can explain the right answer.
  const std::vector<LongTrackFault> cases{
      {"time that does not increase", "translation",
       [](std::vector<float>& t, std::vector<float>&) { t[250'001] = t[250'000]; t[290'000] = 0; t[120'000] = t[119'999]; },
       "key times do not increase: key 120000 at"},
      {"time that is not finite", "translation",
       [](std::vector<float>& t, std::vector<float>&) { t[200'000] = NAN; t[260'000] = INFINITY; },
       "key time 200000 is not a finite number"},
      {"value that is not finite", "translation",
       [](std::vector<float>&, std::vector<float>& v) { v[3 * 270'000 + 1] = NAN; v[3 * 140'000 + 2] = INFINITY; },
       "value 140000 is not finite"},
      {"zero quaternion after a value that is not finite", "rotation",
       [](std::vector<float>&, std::vector<float>& v) {
         // The zero quaternion at key 100000 comes first in the track, yet the expected message
         // names key 280000: a value that is not finite takes precedence over a zero quaternion
         // anywhere in the track.
         std::fill_n(v.begin() + 4 * 100'000, 4, 0.0f);
         v[4 * 280'000] = NAN;
       },
       "value 280000 is not finite"},
      {"zero quaternion", "rotation",
       [](std::vector<float>&, std::vector<float>& v) {
         // Key 230000 is damaged first, but the lower key 170000 must be named.
         std::fill_n(v.begin() + 4 * 230'000, 4, 0.0f);
         std::fill_n(v.begin() + 4 * 170'000, 4, 0.0f);
       },
       "rotation key 170000 is a zero quaternion"},
  };
  testsupport::ScratchFolder tmp{"gltf"};
  for (const LongTrackFault& c : cases) {
    SCOPED_TRACE(c.name);
    const bool rotation = std::string(c.path) == "rotation";
    // Filling with 0.5 gives valid values for both paths: as a quaternion, four halves have length
    // sqrt(4 * 0.25) = 1.
    std::vector<float> times(kKeys), values(kKeys * (rotation ? 4 : 3), 0.5f);
    // The times stay strictly increasing as floats: the last is just under 10000, where
    // neighbouring floats are about 0.001 apart and the keys about 0.033.
    for (std::size_t k = 0; k < kKeys; ++k) times[k] = static_cast<float>(k) / 30.0f;
    // Damage comes after the fill, which would otherwise overwrite it, and some cases copy a
    // neighbouring time that must already be set.
    c.damage(times, values);
    Fixture f = ValidScene();
    // Node 1 already has a translation channel in this animation, so the long track goes on node
    // 0, where it does not target the same property twice.
    f.AddChannel("Flight", 0, c.path, times, values); // the camera's child
    auto scene = ReadSceneFile(f.WriteGlb(tmp / "long.glb"));
    ASSERT_FALSE(scene.ok());
    EXPECT_NE(scene.error().message.find(c.message), std::string::npos) << scene.error().message;
  }
}

// Guards the other tests: if the undamaged scene were refused, a damage case could fail to load
// for a reason unrelated to its damage.
TEST(DamagedFiles, TheValidSceneTheyStartFromIsRead) {
  testsupport::ScratchFolder tmp{"gltf"};
  auto gltf = ReadSceneFile(ValidScene().WriteGltf(tmp / "valid.gltf"));
  ASSERT_TRUE(gltf.ok()) << gltf.error().message;
  EXPECT_EQ(gltf->tracks.size(), 1u);
  WriteBytes(tmp / "valid.glb", Glb(ValidScene()));
  auto glb = ReadSceneFile(tmp / "valid.glb");
  ASSERT_TRUE(glb.ok()) << glb.error().message;
  EXPECT_EQ(glb->tracks.size(), 1u);
  EXPECT_VALID_GLTF(tmp / "valid.gltf", tmp / "valid.glb");
}

TEST(DamagedFiles, EveryPrefixOfAGlbIsRefusedCleanly) {
  // Whatever the cut, the loader reports an error and reads nothing past the end.
  testsupport::ScratchFolder tmp{"gltf"};
  const auto whole = Glb(ValidScene());
  // Starts with an empty file and stops short of the whole one. A step of 3 against the 4-byte
  // alignment of the format makes the cuts fall at all four positions within a word.
  for (std::size_t n = 0; n < whole.size(); n += 3) {
    WriteBytes(tmp / "cut.glb", std::span(whole.data(), n));
    // Only the load step runs, so a cut file has to be refused there and not later by ReadScene.
    auto doc = gltf::LoadDocument(tmp / "cut.glb");
    EXPECT_FALSE(doc.ok()) << n;
  }
}

} // namespace
} // namespace gltftest
