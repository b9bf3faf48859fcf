// Writing a scene with a new camera: the input kept as it was, the camera as glTF wants it, the
// .glb layout, refusals that write nothing, and the atomic replace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <set>

#include "GltfTestSupport.h"
#include "formats/gltf/Document.h"
#include "formats/gltf/SceneWriter.h"
#include "runtime/scene/Camera.h"
#include "runtime/scene/SampledControllers.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/CameraSampler.h"
#include "scene/SceneBuilder.h"

namespace gltftest {
namespace {

// The bytes serve twice: as the image embedded in buffer 0 and as the image file beside the scene.
// There are 69 of them, one more than a multiple of 4, so a buffer of floats that ends with them
// needs padding before more floats can follow.
const std::vector<std::uint8_t> kPng = {
    137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0, 144, 119,
    83, 222, 0, 0, 0, 12, 73, 68, 65, 84, 120, 156, 99, 248, 207, 192, 0, 0, 3, 1, 1, 0, 201, 254, 146, 239, 0, 0, 0,
    0, 73, 69, 78, 68, 174, 66, 96, 130};

/// A scene with a mesh, a material, textures of an image in buffer 0 and of an image beside the
/// file, an animation, extras, two scenes of
/// which the second is the default.
Fixture BaseScene() {
  Fixture f;
  const int positions = f.AddFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
  // glTF requires bounds on a POSITION accessor; these are the exact extents of the three vertices
  // above.
  f.doc["accessors"][static_cast<std::size_t>(positions)]["min"] = {0, 0, 0};
  f.doc["accessors"][static_cast<std::size_t>(positions)]["max"] = {1, 1, 0};
  // The URI is percent-encoded while the file on disk is named with a space, so a writer or reader
  // that skips the decoding misses the file. This image is index 0 only until the embedded one is
  // put in front of it below.
  f.Add("images", {{"uri", "tex%20beside.png"}});
  f.Add("samplers", {{"magFilter", 9729}});
  // Texture sources count the images in their final order: 0 is the embedded image, 1 the file
  // beside the scene.
  f.Add("textures", {{"source", 0}, {"sampler", 0}});
  f.Add("textures", {{"source", 1}});
  f.Add("materials", {{"name", "Grass"}, {"pbrMetallicRoughness", {{"roughnessFactor", 0.25}}}});
  f.Add("meshes", {{"name", "Ground"}, {"primitives", {{{"attributes", {{"POSITION", positions}}}, {"material", 0}}}}});
  const int other = f.AddNode({{"name", "Other"}});
  // A null, a fraction and a string in one array show whether free-form extras survive the round
  // trip with their JSON types intact.
  const int spinner = f.AddNode({{"name", "Spinner"}, {"extras", {{"keep", {1, 2.5, "x", nullptr}}}}}, false);
  const int ground = f.AddNode({{"name", "Ground"}, {"mesh", 0}, {"children", {spinner}}, {"scale", {1, 1, 1.5}}}, false);
  // The default scene is deliberately not the first, so a writer that adds the camera to scene 0
  // without looking at "scene" is caught.
  f.doc["scenes"] = json::array({{{"name", "Unused"}, {"nodes", {other}}}, {{"name", "Main"}, {"nodes", {ground}}}});
  f.doc["scene"] = 1;
  // One second from the identity to half a turn about Y, as x, y, z, w quaternions. This is the
  // single animation that the camera's channels join.
  f.AddChannel("Spin", spinner, "rotation", {0, 1}, {0, 0, 0, 1, 0, 1, 0, 0});
  f.doc["extras"] = {{"note", "kept as it is"}, {"unicode", "Grüße ✓"}};
  // Last, so that buffer 0 ends off a 4-byte boundary.
  const std::size_t pngAt = f.bin.size();
  f.bin.insert(f.bin.end(), kPng.begin(), kPng.end());
  const int view = f.Add("bufferViews", {{"buffer", 0}, {"byteOffset", pngAt}, {"byteLength", kPng.size()}});
  // Inserting at the front moves the file image to index 1, which the texture sources above
  // already count on.
  f.doc["images"].insert(f.doc["images"].begin(), json{{"bufferView", view}, {"mimeType", "image/png"}});
  return f;
}

// Three keys with 3 floats of translation and 4 of rotation each. The rotations are 0, 90 and 180
// degrees about Y, and neighbouring keys have a positive dot product, so a reader has no cause to
// flip a sign and tests can compare component by component.
gltf::CameraAnimation Flight() {
  gltf::CameraAnimation c;
  c.name = "Flight";
  c.yfov = 0.7;
  c.aspectRatio = 1.6;
  c.targetDistance = 42.0f;
  c.times = {0.0f, 1.0f / 30, 0.5f};
  c.translations = {1, 2, 3, 4, 5, 6, -7, 8.5f, 9};
  // Half a turn of 90 degrees has equal sine and cosine, the root of one half, which keeps the
  // quaternion at unit length.
  const float s = std::sqrt(0.5f);
  c.rotations = {0, 0, 0, 1, 0, s, 0, s, 0, 1, 0, 0};
  return c;
}

/// The input files of a base scene in one folder: scene.gltf with data.bin, scene.glb, and the
/// image beside them.
struct Inputs {
  testsupport::ScratchFolder tmp{"gltf"};
  fs::path gltf, glb, bin, png;
  Inputs() {
    const Fixture f = BaseScene();
    // Both files come from one fixture, so the .gltf with its data.bin and the .glb with its BIN
    // chunk describe the same scene, and data.bin can serve as the reference bytes for either.
    gltf = f.WriteGltf(tmp / "scene.gltf", "data.bin");
    glb = f.WriteGlb(tmp / "scene.glb");
    bin = tmp / "data.bin";
    png = tmp / "tex beside.png";
    WriteBytes(png, kPng);
  }
  // The contents of all four input files in a fixed order, so that two snapshots compare with ==
  // and a test can show that a write left its inputs alone.
  std::vector<std::vector<std::uint8_t>> Snapshot() const {
    return {ReadBytes(gltf), ReadBytes(glb), ReadBytes(bin), ReadBytes(png)};
  }
};

// Loads and writes in one step. A load error is returned just like a write error, so a test that
// needs a particular refusal has to look at the message and not only at ok().
gltf::Status Write(const fs::path& input, const fs::path& output, const gltf::CameraAnimation* camera) {
  auto doc = gltf::LoadDocument(input);
  if (!doc) return doc.error();
  return gltf::WriteScene(*doc, camera, output);
}

/// The bytes of accessor `index` of a written file, with buffers from data URIs or the BIN chunk.
std::vector<float> AccessorFloats(const json& doc, const std::vector<std::uint8_t>& bin, std::size_t index) {
  // Follows accessor to view to buffer by index. The accessor must be packed floats starting at
  // the first byte of its view, as its own offset and any stride are not applied.
  const json& a = doc["accessors"][index];
  const json& view = doc["bufferViews"][a["bufferView"].get<std::size_t>()];
  const json& buffer = doc["buffers"][view["buffer"].get<std::size_t>()];
  const std::vector<std::uint8_t> bytes = buffer.contains("uri") ? DataUriBytes(buffer["uri"]) : bin;
  // Any type other than SCALAR and VEC3 counts as four components, so only VEC4 may reach that
  // branch. Three rotation keys give 3 * 4 = 12 floats, hence 48 bytes copied.
  const std::size_t n = a["count"].get<std::size_t>() * (a["type"] == "SCALAR" ? 1 : a["type"] == "VEC3" ? 3 : 4);
  std::vector<float> out(n);
  std::memcpy(out.data(), bytes.data() + view.value("byteOffset", 0), 4 * n);
  return out;
}

// A .gltf has no BIN chunk and gives an empty vector; AccessorFloats then has to find its bytes in
// a data URI.
std::vector<std::uint8_t> BinOf(const fs::path& file) {
  return gltf::ContainerOf(file) == gltf::Container::Glb ? SplitGlbForTest(ReadBytes(file)).bin : std::vector<std::uint8_t>{};
}

struct Conversion {
  const char* input;  ///< "gltf" or "glb"
  const char* output; ///< file name
};
// Each pairing of input and output container. The outputs land in the input's own folder, so
// relative URIs stay correct without being rewritten.
const Conversion kConversions[] = {{"gltf", "out.gltf"}, {"gltf", "out.glb"}, {"glb", "out.glb"}, {"glb", "out.gltf"}};

// Compares the two JSON trees member by member: plain members must be equal, arrays may only grow
// at the end, and the few additions the camera makes inside existing entries are taken off before
// comparing.
TEST(SceneWriter, EveryInputObjectKeepsItsValueAndEveryBufferItsBytes) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    Inputs in;
    const fs::path input = std::strcmp(c.input, "glb") == 0 ? in.glb : in.gltf;
    const fs::path output = in.tmp / c.output;
    const gltf::CameraAnimation camera = Flight();
    const gltf::Status s = Write(input, output, &camera);
    ASSERT_TRUE(s.ok()) << s.error().message;

    const json before = ReadJson(input);
    const json after = ReadJson(output);
    const bool glbOut = gltf::ContainerOf(output) == gltf::Container::Glb;
    // The base has no cameras, so that is the one top-level member a write may introduce;
    // everything else the camera needs goes into arrays that already exist.
    const std::set<std::string> added = {"cameras"};
    // This loop finds members that were added without reason, the next one finds members that were
    // lost or changed.
    for (const auto& [key, value] : after.items()) {
      EXPECT_TRUE(before.contains(key) || added.count(key)) << "new member " << key;
    }
    for (const auto& [key, value] : before.items()) {
      ASSERT_TRUE(after.contains(key)) << key;
      if (!value.is_array()) {
        EXPECT_EQ(after[key], value) << key;
        continue;
      }
      // glTF objects refer to each other by array index, so old entries must keep their positions
      // and new ones may only follow them.
      ASSERT_GE(after[key].size(), value.size()) << key;
      for (std::size_t i = 0; i < value.size(); ++i) {
        // A copy, because the camera's additions are erased from it and the written document is
        // still needed whole.
        json kept = after[key][i];
        if (key == "scenes" && i == 1) kept["nodes"].erase(kept["nodes"].size() - 1); // the camera's node
        if (key == "animations") {                                                     // the camera's channels
          // The camera adds two samplers and two channels, for translation and rotation, at the
          // end of each list. Dropping the last entry twice leaves the base's own.
          for (const char* list : {"samplers", "channels"}) for (int k = 0; k < 2; ++k) kept[list].erase(kept[list].size() - 1);
        }
        // The entry for buffer 0 may differ by container: its URI can go or appear, and its length
        // grows when camera data is appended.
        if (key == "buffers" && i == 0) continue;                                      // checked below
        EXPECT_EQ(kept, value[i]) << key << "[" << i << "]";
      }
    }
    // Buffer 0: the same bytes, in the BIN chunk of a .glb or the data URI or file of a .gltf.
    const std::vector<std::uint8_t> original = ReadBytes(in.bin);
    const json& buffer0 = after["buffers"][0];
    std::vector<std::uint8_t> bytes;
    if (glbOut) {
      EXPECT_FALSE(buffer0.contains("uri"));
      bytes = BinOf(output);
      // Padding and camera data follow the original bytes in the chunk and are cut off here.
      // Taking the minimum keeps resize from filling up a chunk that is too short, so missing
      // bytes show as a difference in length.
      bytes.resize(std::min(bytes.size(), original.size()));
    } else if (std::strcmp(c.input, "gltf") == 0) {
      // From .gltf to .gltf in the same folder the buffer file is still reachable, so the entry
      // stays untouched and no data is copied.
      EXPECT_EQ(buffer0, before["buffers"][0]);
      bytes = ReadBytes(in.tmp / buffer0["uri"].get<std::string>());
    } else {
      bytes = DataUriBytes(buffer0["uri"]);
      // The length is that of the buffer itself, without the zero bytes that pad a BIN chunk.
      EXPECT_EQ(buffer0["byteLength"], original.size());
    }
    EXPECT_EQ(bytes, original);
    EXPECT_EQ(ReadBytes(in.png), kPng);
    EXPECT_VALID_GLTF(output);
  }
}

TEST(SceneWriter, TheCameraItsNodeAndItsAnimation) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    Inputs in;
    const fs::path input = std::strcmp(c.input, "glb") == 0 ? in.glb : in.gltf;
    const fs::path output = in.tmp / c.output;
    const gltf::CameraAnimation camera = Flight();
    ASSERT_TRUE(Write(input, output, &camera).ok());
    const json before = ReadJson(input);
    const json doc = ReadJson(output);

    ASSERT_EQ(doc["cameras"].size(), 1u);
    const json& cam = doc["cameras"][0];
    EXPECT_EQ(cam["type"], "perspective");
    EXPECT_DOUBLE_EQ(cam["perspective"]["yfov"].get<double>(), 0.7);
    EXPECT_DOUBLE_EQ(cam["perspective"]["aspectRatio"].get<double>(), 1.6);
    // Flight sets no near plane, so this value is a default. Leaving out zfar gives an infinite
    // projection in glTF, which the next check relies on.
    EXPECT_DOUBLE_EQ(cam["perspective"]["znear"].get<double>(), 0.1);
    EXPECT_FALSE(cam["perspective"].contains("zfar"));
    // A glTF camera has no property for the target distance, so it travels in extras, from where
    // reading back restores it.
    EXPECT_DOUBLE_EQ(cam["extras"]["targetDistance"].get<double>(), 42.0);

    // The camera's node is appended, so its index equals the number of nodes in the input: with
    // three base nodes it is 3.
    const std::size_t node = before["nodes"].size();
    ASSERT_EQ(doc["nodes"].size(), node + 1);
    EXPECT_EQ(doc["nodes"][node]["name"], "Flight");
    EXPECT_EQ(doc["nodes"][node]["camera"], 0);
    EXPECT_EQ(doc["scenes"][1]["nodes"].back(), node); // the default scene
    EXPECT_EQ(doc["scenes"][0], before["scenes"][0]);
    // The node must be a root only. As a child of another node it would take on that node's
    // transform and the keys would no longer place it where they say.
    for (const json& n : doc["nodes"]) {
      if (n.contains("children")) {
        for (const json& child : n["children"]) EXPECT_NE(child, node);
      }
    }

    // The base's only animation takes the camera's channels after its own (JoinsTheOnlyAnimation).
    ASSERT_EQ(doc["animations"].size(), 1u);
    const json& anim = doc["animations"][0];
    EXPECT_EQ(anim["name"], "Spin");
    // The camera's channels start right after the animation's own, so this count is also the index
    // of the first of them.
    const std::size_t own = before["animations"][0]["channels"].size();
    ASSERT_EQ(anim["channels"].size(), own + 2);
    const char* paths[] = {"translation", "rotation"};
    const std::vector<float> want[] = {camera.translations, camera.rotations};
    const std::vector<std::uint8_t> bin = BinOf(output);
    for (std::size_t i = 0; i < 2; ++i) {
      const json& channel = anim["channels"][own + i];
      EXPECT_EQ(channel["target"]["node"], node);
      EXPECT_EQ(channel["target"]["path"], paths[i]);
      const json& sampler = anim["samplers"][channel["sampler"].get<std::size_t>()];
      EXPECT_EQ(sampler["interpolation"], "LINEAR");
      // Exact comparison is intended: the floats are stored as they are, so even 1/30, which has
      // no exact binary form, must come back bit for bit.
      EXPECT_EQ(AccessorFloats(doc, bin, sampler["input"].get<std::size_t>()), camera.times);
      EXPECT_EQ(AccessorFloats(doc, bin, sampler["output"].get<std::size_t>()), want[i]);
    }
    // The first key also places the node, for viewers that do not play animations.
    EXPECT_EQ(doc["nodes"][node]["translation"], json({1.0, 2.0, 3.0}));
    // A .gltf gets the data in a new buffer with a data URI, a .glb in buffer 0.
    const json& cameraSampler = anim["samplers"][anim["channels"][own]["sampler"].get<std::size_t>()];
    const json& view = doc["bufferViews"][doc["accessors"][cameraSampler["input"].get<std::size_t>()]["bufferView"].get<std::size_t>()];
    if (gltf::ContainerOf(output) == gltf::Container::Glb) {
      EXPECT_EQ(view["buffer"], 0);
      EXPECT_EQ(doc["buffers"].size(), 1u);
    } else {
      EXPECT_EQ(view["buffer"], 1);
      // rfind with position 0 tests only the start of the string, so this is a check of the prefix
      // and not a search.
      EXPECT_EQ(doc["buffers"][1]["uri"].get<std::string>().rfind("data:application/octet-stream;base64,", 0), 0u);
    }
  }
}

// Readers that play one animation at a time (often the first, keeping the rest muted) play the
// camera only when it is in the animation they play: the only one is joined; of none or several,
// none is the one to join.
struct AnimationCase {
  const char* name;
  int baseAnimations;
  std::size_t animationsAfter;
  std::size_t cameraAnimation;  ///< the animation holding the camera's two channels
};

class CameraAnimationPlace : public ::testing::TestWithParam<AnimationCase> {};

// Runs with no, one and two base animations and checks three things: where the camera's channels
// end up, that the base's entries stay as they were, and which name the holding animation has.
TEST_P(CameraAnimationPlace, JoinsTheOnlyAnimation) {
  const AnimationCase& c = GetParam();
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f;
  const int spinner = f.AddNode({{"name", "Spinner"}});
  for (int a = 0; a < c.baseAnimations; ++a) {
    f.AddChannel("Spin" + std::to_string(a), spinner, "rotation", {0, 1}, {0, 0, 0, 1, 0, 1, 0, 0});
  }
  const fs::path input = f.WriteGltf(tmp / "base.gltf", "base.bin");
  const json before = ReadJson(input);
  auto doc = gltf::LoadDocument(input);
  ASSERT_TRUE(doc.ok());
  // -1 means that there is no single animation to join, and the writer then adds a new one at the
  // end.
  EXPECT_EQ(gltf::JoinedAnimation(*doc), c.baseAnimations == 1 ? 0 : -1);
  const gltf::CameraAnimation camera = Flight();
  ASSERT_TRUE(gltf::WriteScene(*doc, &camera, tmp / "out.gltf").ok());
  const json out = ReadJson(tmp / "out.gltf");
  ASSERT_EQ(out["animations"].size(), c.animationsAfter);
  for (int a = 0; a < c.baseAnimations; ++a) {
    const json& kept = before["animations"][static_cast<std::size_t>(a)];
    const json& now = out["animations"][static_cast<std::size_t>(a)];
    EXPECT_EQ(now["name"], kept["name"]);
    // The base's own samplers and channels come first, unchanged, so that their indices hold.
    for (const char* list : {"samplers", "channels"}) {
      for (std::size_t i = 0; i < kept[list].size(); ++i) EXPECT_EQ(now[list][i], kept[list][i]) << list << " " << i;
    }
  }
  const json& holder = out["animations"][c.cameraAnimation];
  const std::size_t cameraNode = before["nodes"].size();
  std::size_t cameraChannels = 0;
  // The camera's channels are told apart by their target node alone, since the base's channels all
  // drive the spinner.
  for (const json& channel : holder["channels"]) {
    if (channel["target"]["node"] != cameraNode) continue;
    ++cameraChannels;
    // A channel's sampler index counts within its own animation, so joined channels must be
    // shifted past the base's samplers. In the case of one animation the camera's samplers start
    // at 1, not 0.
    EXPECT_LT(channel["sampler"].get<std::size_t>(), holder["samplers"].size());
  }
  EXPECT_EQ(cameraChannels, 2u);
  // A joined animation keeps its own name; a new one takes the camera's.
  EXPECT_EQ(holder["name"], c.baseAnimations == 1 ? "Spin0" : "Flight");
  EXPECT_VALID_GLTF(tmp / "out.gltf");
}

// In the last case two animations exist, a third is added for the camera, and so it sits at index
// 2.
INSTANTIATE_TEST_SUITE_P(BaseAnimations, CameraAnimationPlace,
                         ::testing::Values(AnimationCase{"None", 0, 1, 0}, AnimationCase{"One", 1, 1, 0},
                                           AnimationCase{"Two", 2, 3, 2}),
                         [](const ::testing::TestParamInfo<AnimationCase>& info) { return std::string(info.param.name); });

TEST(SceneWriter, GlbChunksArePaddedAndTheNewDataAligned) {
  Inputs in;
  const gltf::CameraAnimation camera = Flight();
  ASSERT_TRUE(Write(in.glb, in.tmp / "out.glb", &camera).ok());
  const auto file = ReadBytes(in.tmp / "out.glb");
  const GlbParts parts = SplitGlbForTest(file);
  EXPECT_EQ(parts.declaredLength, file.size());
  EXPECT_EQ(parts.jsonLength % 4, 0u);
  EXPECT_EQ(parts.binLength % 4, 0u);
  // A 12-byte file header, then an 8-byte header before each of the two chunks. Any stray byte
  // between or after them breaks the sum.
  EXPECT_EQ(file.size(), 12 + 8 + parts.jsonLength + 8 + parts.binLength);
  // The JSON chunk is padded with spaces. Fewer than four may follow the text, or the padding is
  // more than alignment needs.
  const std::size_t jsonEnd = parts.jsonText.find_last_not_of(' ') + 1;
  EXPECT_LT(parts.jsonLength - jsonEnd, 4u);
  const json doc = json::parse(parts.jsonText);
  const std::size_t old = ReadBytes(in.bin).size(); // ends off a 4-byte boundary
  ASSERT_NE(old % 4, 0u);
  const std::size_t length = doc["buffers"][0]["byteLength"].get<std::size_t>();
  // The buffer's length leaves out the chunk's own padding, and glTF allows the chunk to be up to
  // 3 bytes longer than the buffer.
  EXPECT_LE(length, parts.binLength);
  EXPECT_LT(parts.binLength - length, 4u);
  // Rounds up to the next multiple of 4: a length of 145 would give 148 and so three zero bytes
  // between the old data and the new.
  for (std::size_t i = old; i < (old + 3) / 4 * 4; ++i) EXPECT_EQ(parts.bin[i], 0) << "padding byte " << i;
  for (std::size_t i = length; i < parts.binLength; ++i) EXPECT_EQ(parts.bin[i], 0) << "padding byte " << i;
  for (const json& view : doc["bufferViews"]) {
    // Views from the old end onward are the camera's; the embedded image's view starts before it.
    // Float data has to begin on a 4-byte boundary.
    if (view.value("byteOffset", std::size_t{0}) >= old) {
      EXPECT_EQ(view["byteOffset"].get<std::size_t>() % 4, 0u);
    }
  }
  // Each key takes 4 bytes of time, 12 of translation and 16 of rotation, 32 in all, so three keys
  // add 96. The sum holds only if both samplers share one copy of the times.
  EXPECT_EQ(length, (old + 3) / 4 * 4 + 32 * camera.times.size());
}

TEST(SceneWriter, AFreshSceneHoldsOnlyTheCamera) {
  for (const char* name : {"fresh.gltf", "fresh.glb"}) {
    SCOPED_TRACE(name);
    testsupport::ScratchFolder tmp{"gltf"};
    gltf::Document doc = gltf::EmptyDocument();
    const gltf::CameraAnimation camera = Flight();
    const gltf::Status s = gltf::WriteScene(doc, &camera, tmp / name);
    ASSERT_TRUE(s.ok()) << s.error().message;
    const json out = ReadJson(tmp / name);
    // The whole scene list is compared, so an extra scene, a name or a second root would fail
    // here.
    EXPECT_EQ(out["scenes"], json::array({{{"nodes", {0}}}}));
    EXPECT_EQ(out["scene"], 0);
    EXPECT_EQ(out["nodes"].size(), 1u);
    EXPECT_EQ(out["buffers"].size(), 1u);
    auto back = ReadSceneFile(tmp / name);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back->cameras.size(), 1u);
    EXPECT_VALID_GLTF(tmp / name);
  }
}

TEST(SceneWriter, WithoutACameraTheSceneIsWrittenAsItWas) {
  Inputs in;
  ASSERT_TRUE(Write(in.gltf, in.tmp / "same.gltf", nullptr).ok());
  // Parsed JSON is compared, so spacing and the order of members may differ between the files, but
  // no value may.
  EXPECT_EQ(ReadJson(in.tmp / "same.gltf"), ReadJson(in.gltf));
  ASSERT_TRUE(Write(in.glb, in.tmp / "same.glb", nullptr).ok());
  EXPECT_EQ(ReadJson(in.tmp / "same.glb"), ReadJson(in.glb));
  // The chunk must match with its padding, so rewriting a scene without a camera neither drops nor
  // adds a byte of it.
  EXPECT_EQ(BinOf(in.tmp / "same.glb"), BinOf(in.glb));
  EXPECT_VALID_GLTF(in.tmp / "same.gltf", in.tmp / "same.glb");
}

TEST(SceneWriter, ReadBackTheCameraFliesTheSamePath) {
  // Written, read, built into the host scene and sampled again: the same keys, times and values.
  for (const char* name : {"back.gltf", "back.glb"}) {
    SCOPED_TRACE(name);
    Inputs in;
    const gltf::CameraAnimation camera = Flight();
    ASSERT_TRUE(Write(in.gltf, in.tmp / name, &camera).ok());
    auto description = ReadSceneFile(in.tmp / name);
    ASSERT_TRUE(description.ok()) << description.error().message;
    runtime::Scene scene;
    ASSERT_TRUE(gltf::BuildScene(*description, scene).ok());
    runtime::Node* node = scene.FindNode("Flight");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Parent(), nullptr);
    // The aspect ratio must be the one that was written: sampling uses it to turn the host's
    // horizontal field of view into yfov, and another ratio would give another angle.
    auto again = scene::SampleCamera(*node, camera.aspectRatio, scene::kYUp);
    ASSERT_TRUE(again.ok()) << again.error().message;
    // Times can match exactly because each key falls on a whole tick of 1/4800 s: 0, 160 and 2400.
    EXPECT_EQ(again->times, camera.times);
    for (std::size_t i = 0; i < camera.translations.size(); ++i) EXPECT_NEAR(again->translations[i], camera.translations[i], 1e-5);
    // A quaternion and its negative are the same rotation, yet this compares components, so the
    // signs must survive the trip too. The small tolerances allow for the change of axes and back.
    for (std::size_t i = 0; i < camera.rotations.size(); ++i) EXPECT_NEAR(again->rotations[i], camera.rotations[i], 1e-6);
    EXPECT_NEAR(again->yfov, camera.yfov, 1e-6);
    EXPECT_FLOAT_EQ(again->targetDistance, camera.targetDistance);
  }
}

TEST(SceneWriter, NonFiniteValuesAreRefusedAndNothingIsWritten) {
  // Every case spoils key 1 in a different array: translation float 4 is in key 4 / 3 = 1,
  // rotation float 5 in key 5 / 4 = 1, and time 1 is key 1 itself. One expected index therefore
  // serves all three.
  const std::pair<const char*, void (*)(gltf::CameraAnimation&)> cases[] = {
      {"translation", [](gltf::CameraAnimation& c) { c.translations[4] = std::numeric_limits<float>::infinity(); }},
      {"rotation", [](gltf::CameraAnimation& c) { c.rotations[5] = std::nanf(""); }},
      {"time", [](gltf::CameraAnimation& c) { c.times[1] = std::numeric_limits<float>::infinity(); }},
  };
  for (const auto& [what, spoil] : cases) {
    SCOPED_TRACE(what);
    Inputs in;
    const auto before = in.Snapshot();
    gltf::CameraAnimation camera = Flight();
    spoil(camera);
    EXPECT_EQ(gltf::FirstNonFiniteKey(camera), 1);
    for (const char* name : {"out.gltf", "out.glb"}) {
      const gltf::Status s = Write(in.gltf, in.tmp / name, &camera);
      ASSERT_FALSE(s.ok());
      EXPECT_NE(s.error().message.find("key 1"), std::string::npos) << s.error().message;
      EXPECT_NE(s.error().message.find("not finite"), std::string::npos) << s.error().message;
      EXPECT_FALSE(fs::exists(in.tmp / name));
    }
    // A target that already exists must keep its content, so the keys have to be checked before
    // the target is opened or replaced.
    WriteText(in.tmp / "old.gltf", "old");
    EXPECT_FALSE(Write(in.gltf, in.tmp / "old.gltf", &camera).ok());
    EXPECT_EQ(ReadBytes(in.tmp / "old.gltf"), std::vector<std::uint8_t>({'o', 'l', 'd'}));
    EXPECT_EQ(in.Snapshot(), before);
  }
  EXPECT_EQ(gltf::FirstNonFiniteKey(Flight()), -1);
}

// A set, because directory iteration has no defined order. Whole listings are compared so that
// leftovers show up under any name.
std::set<std::string> FolderListing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(SceneWriter, TheOutputIsANewFileRenamedIntoPlaceOrALinkedFileWrittenInPlace) {
  Inputs in;
  const gltf::CameraAnimation camera = Flight();
  const fs::path fresh = in.tmp / "fresh.glb";
  const auto listing = FolderListing(in.tmp.Path());
  ASSERT_TRUE(Write(in.glb, fresh, &camera).ok());
  EXPECT_EQ(FolderListing(in.tmp.Path()).size(), listing.size() + 1) << "a temporary file was left behind";
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  // The mask can only be read by setting it, so it is set to 0 and put back at once. It belongs to
  // the whole process: a file created by another thread in between would get too wide a mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The mode a plainly created file would have, for example 0644 under a mask of 022. A temporary
  // file made with mkstemp starts at 0600 and would fail here if its mode were left alone.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  // A file with a second name is written in place: both names then show the new scene.
  const fs::path out = in.tmp / "out.glb";
  WriteText(out, "previous");
  fs::create_hard_link(out, in.tmp / "previous-link");
  ASSERT_TRUE(Write(in.glb, out, &camera).ok());
  // Had the target been replaced by a rename, this name would still show "previous". Comparing
  // with the first output also requires that the same input and camera give the same bytes
  // whatever the file is called.
  EXPECT_EQ(ReadBytes(in.tmp / "previous-link"), ReadBytes(fresh));
  EXPECT_EQ(ReadBytes(out), ReadBytes(fresh));
}

TEST(SceneWriter, AReplacedFileKeepsItsPermissionsAndALinkIsWrittenThrough) {
  Inputs in;
  const gltf::CameraAnimation camera = Flight();
  const fs::path priv = in.tmp / "private.glb";
  WriteText(priv, "previous");
  // Narrower than what a new file gets under a common mask, so finding it again after the save
  // shows that the old file's mode was carried over.
  ASSERT_EQ(::chmod(priv.c_str(), 0600), 0);
  ASSERT_TRUE(Write(in.glb, priv, &camera).ok());
  struct stat st {};
  ASSERT_EQ(::stat(priv.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const fs::path link = in.tmp / "latest.glb";
  // The link's target is relative and is resolved against the folder of the link, not the working
  // directory.
  fs::create_symlink("private.glb", link);
  // Put back to known text, so that the check below can tell a write through the link from the
  // result of the earlier save.
  WriteText(priv, "previous");
  ASSERT_TRUE(Write(in.glb, link, &camera).ok());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(ReadBytes(priv), std::vector<std::uint8_t>({'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}));
  // Reading follows the link, so this equality says little alone; it counts together with the
  // checks that the link is still a link and that its target changed.
  EXPECT_EQ(ReadBytes(link), ReadBytes(priv));
}

TEST(SceneWriter, AFailedWriteLeavesNothingBehind) {
  Inputs in;
  const gltf::CameraAnimation camera = Flight();
  gltf::Document inline_ = gltf::EmptyDocument();
  // Folders on the way to the output are not created; the save fails and the message names the
  // path.
  const gltf::Status missing = gltf::WriteScene(inline_, &camera, in.tmp / "no" / "such" / "out.glb");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("no/such"), std::string::npos) << missing.error().message;
  EXPECT_FALSE(fs::exists(in.tmp / "no"));
  // Root may write to a folder whatever its permission bits say, so the second half would not fail
  // as intended and is skipped.
  if (::geteuid() != 0) {
    const auto listing = FolderListing(in.tmp.Path());
    fs::permissions(in.tmp.Path(), fs::perms::owner_write, fs::perm_options::remove);
    // EXPECT and not ASSERT, because a failure must not return before the folder's write
    // permission is restored on the next line.
    EXPECT_FALSE(Write(in.glb, in.tmp / "out.glb", &camera).ok());
    fs::permissions(in.tmp.Path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(FolderListing(in.tmp.Path()), listing);
  }
}

TEST(SceneWriter, TheInputAndItsFilesAreNeverOverwritten) {
  Inputs in;
  const auto before = in.Snapshot();
  const gltf::CameraAnimation camera = Flight();
  // Each output comes with the reason its refusal must give. File names appear decoded, so the
  // image is reported with a space although the scene spells it with %20.
  const std::pair<fs::path, const char*> refusals[] = {
      {in.gltf, "is the input scene"},
      {in.tmp / "data.bin", "is a file the input scene refers to ('data.bin')"},
      {in.png, "is a file the input scene refers to ('tex beside.png')"},
  };
  for (const auto& [out, why] : refusals) {
    SCOPED_TRACE(out.string());
    const gltf::Status s = Write(in.gltf, out, &camera);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().message.find(why), std::string::npos) << s.error().message;
  }
  // A .glb carries its buffer inside itself, so writing onto the input would replace the very data
  // being saved; it is refused like the others.
  const gltf::Status glb = Write(in.glb, in.glb, &camera);
  EXPECT_FALSE(glb.ok());
  EXPECT_EQ(in.Snapshot(), before);

  // A scene whose data is all inline may go anywhere.
  testsupport::ScratchFolder other{"gltf"};
  gltf::Document empty = gltf::EmptyDocument();
  EXPECT_TRUE(gltf::WriteScene(empty, &camera, other / "flight.gltf").ok());
}

TEST(CameraSampler, OneKeyPerTrackKeyAtTicksOver4800InGltfAxes) {
  // A camera below a parent moved to host (10, 0, 0): position keys at ticks 0 and 480, a
  // rotation key at 160. The keys are the union of both tracks; the values the world transform.
  runtime::Scene scene;
  runtime::Node* parent = scene.CreateNode(nullptr, "Rig");
  parent->Transform()->SetValue(0, Point3(10.0f, 0.0f, 0.0f), Quat(), Point3(1.0f, 1.0f, 1.0f), false);
  runtime::Node* node = scene.CreateNode(parent, "Cam");
  auto* camera = new runtime::Camera(&scene, 0);
  camera->SetFov(0, 1.2f);
  camera->SetTargetDistance(0, 33.0f);
  node->AttachObject(camera);
  auto* position = new runtime::SampledPositionController();
  // 480 ticks are 0.1 s. The rotation key at 160 lies between the two position keys, so the
  // sampler has to add a time that the position track lacks.
  const TimeValue pt[] = {0, 480};
  const Point3 pv[] = {Point3(0.0f, 0.0f, 0.0f), Point3(0.0f, 30.0f, 3.0f)};
  ASSERT_TRUE(position->SetKeys(pt, pv).ok());
  ASSERT_EQ(node->Transform()->SetPositionController(position), 1);
  auto* rotation = new runtime::SampledRotationController();
  const TimeValue rt[] = {160};
  const Quat rv[] = {Quat(0.0f, 0.0f, 0.0f, -1.0f)}; // the identity, spelled in the far hemisphere
  ASSERT_TRUE(rotation->SetKeys(rt, rv).ok());
  ASSERT_EQ(node->Transform()->SetRotationController(rotation), 1);

  auto sampled = scene::SampleCamera(*node, 2.0, scene::kYUp);
  ASSERT_TRUE(sampled.ok()) << sampled.error().message;
  EXPECT_EQ(sampled->name, "Cam");
  // The union of ticks 0 and 480 with 160, sorted and in seconds. At 160 the position is a third
  // of the way from (0, 0, 0) to (0, 30, 3), so (0, 10, 1), and the parent adds 10 along X.
  EXPECT_EQ(sampled->times, (std::vector<float>{0.0f, 160.0f / 4800, 0.1f}));
  // Host (10, 0, 0), (10, 10, 1), (10, 30, 3) in glTF axes (x, z, -y).
  const std::vector<float> want = {10, 0, 0, 10, 1, -10, 10, 3, -30};
  ASSERT_EQ(sampled->translations.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(sampled->translations[i], want[i], 1e-5) << i;
  // Host identity is glTF's -90 degrees about X, in one hemisphere for every key.
  const float s = std::sqrt(0.5f);
  for (std::size_t k = 0; k < 3; ++k) {
    // Only X and W are checked; for a unit quaternion these two already use up the whole length
    // and leave Y and Z near 0. The far-hemisphere spelling of the key would show up as both signs
    // reversed.
    EXPECT_NEAR(sampled->rotations[4 * k + 0], -s, 1e-6) << k;
    EXPECT_NEAR(sampled->rotations[4 * k + 3], s, 1e-6) << k;
  }
  // The host's 1.2 is the horizontal angle. Half of it goes through the tangent, is divided by the
  // aspect ratio 2 and comes back as about 0.659 for the vertical angle.
  EXPECT_NEAR(sampled->yfov, 2.0 * std::atan(std::tan(0.6) / 2.0), 1e-6);
  EXPECT_FLOAT_EQ(sampled->targetDistance, 33.0f);

  // A node without a camera object gives an error and not an empty animation.
  runtime::Node* helper = scene.CreateNode(nullptr, "NoCamera");
  EXPECT_FALSE(scene::SampleCamera(*helper, 2.0, scene::kYUp).ok());
}

} // namespace
} // namespace gltftest

namespace gltftest {
namespace {

/// <tmp>/assets/terrain.gltf with buffers terrain.bin and "more data.bin" and an image tex.png,
/// all beside it.
struct BaseInAFolder {
  // Declared first because the initializer of scene uses it, and members are initialized in the
  // order of their declaration.
  testsupport::ScratchFolder tmp{"gltf"};
  fs::path scene = tmp / "assets" / "terrain.gltf";
  std::vector<std::uint8_t> more = {9, 8, 7, 6, 5};
  BaseInAFolder() {
    Fixture f = BaseScene();
    // One image file replaces both images of the base scene. The textures are replaced with it, as
    // one of them would otherwise point to an image index that no longer exists.
    f.doc["images"] = json::array({{{"uri", "tex.png"}}});
    f.doc["textures"] = json::array({{{"source", 0}}});
    json doc = f.GltfJson("terrain.bin");
    // A second buffer file, with a name that needs encoding, shows that the rule for relocation
    // applies to each buffer and not only to the first.
    doc["buffers"].push_back({{"byteLength", more.size()}, {"uri", "more%20data.bin"}});
    doc["bufferViews"].push_back({{"buffer", 1}, {"byteLength", more.size()}});
    WriteText(scene, doc.dump(1));
    WriteBytes(tmp / "assets" / "terrain.bin", f.bin);
    WriteBytes(tmp / "assets" / "more data.bin", more);
    WriteBytes(tmp / "assets" / "tex.png", kPng);
  }
};

struct Relocation {
  const char* output;                   ///< below tmp
  std::vector<const char*> bufferUris;  ///< as written; "data:" for an embedded buffer, "" for the BIN chunk
  const char* imageUri;
};

TEST(SceneWriter, AnotherFolderRefersToTheBaseFilesFromThereOrEmbedsThem) {
  // A buffer file in or below the output's folder is referred to by its path from there; one that
  // would need "../" is embedded. Images stay references either way. In a .glb buffer 0 goes into
  // the BIN chunk, and buffer 1 still needs a data URI because only the first buffer can use that
  // chunk.
  const Relocation cases[] = {
      {"assets/same.gltf", {"terrain.bin", "more%20data.bin"}, "tex.png"},
      {"parent.gltf", {"assets/terrain.bin", "assets/more%20data.bin"}, "assets/tex.png"},
      {"out/elsewhere.gltf", {"data:", "data:"}, "../assets/tex.png"},
      {"out/elsewhere.glb", {"", "data:"}, "../assets/tex.png"},
      {"assets/deeper/below.gltf", {"data:", "data:"}, "../tex.png"},
  };
  for (const Relocation& c : cases) {
    SCOPED_TRACE(c.output);
    BaseInAFolder base;
    const fs::path out = base.tmp / c.output;
    // The writer does not create folders, so the output's folder has to exist before the save.
    fs::create_directories(out.parent_path());
    const gltf::CameraAnimation camera = Flight();
    const gltf::Status s = Write(base.scene, out, &camera);
    ASSERT_TRUE(s.ok()) << s.error().message;
    const json doc = ReadJson(out);
    for (std::size_t i = 0; i < c.bufferUris.size(); ++i) {
      const std::string want = c.bufferUris[i];
      if (want.empty()) {
        EXPECT_FALSE(doc["buffers"][i].contains("uri"));
      } else if (want == "data:") {
        EXPECT_EQ(doc["buffers"][i]["uri"].get<std::string>().rfind("data:", 0), 0u);
      } else {
        EXPECT_EQ(doc["buffers"][i]["uri"], want);
      }
    }
    EXPECT_EQ(doc["images"][0]["uri"], c.imageUri);

    // The written scene holds the base's bytes, wherever they come from now.
    auto back = gltf::LoadDocument(out);
    ASSERT_TRUE(back.ok()) << back.error().message;
    const auto& buffers = back->model.buffers;
    // At least two, because a .gltf output gets a further buffer for the camera's data while a
    // .glb keeps that data in buffer 0.
    ASSERT_GE(buffers.size(), 2u);
    const std::vector<std::uint8_t> bin = ReadBytes(base.tmp / "assets" / "terrain.bin");
    // Only the leading bytes are compared, since buffer 0 of a .glb goes on with padding and the
    // camera's keys. Buffer 1 takes no new data and must match in length as well.
    EXPECT_TRUE(std::equal(bin.begin(), bin.end(), buffers[0].data.begin()));
    EXPECT_EQ(std::vector<std::uint8_t>(buffers[1].data.begin(), buffers[1].data.end()), base.more);
    // An image outside the written scene's folder is only a warning when it is read.
    EXPECT_EQ(back->warnings.size(), std::string(c.imageUri).rfind("../", 0) == 0 ? 1u : 0u);
    EXPECT_VALID_GLTF(out);
  }
}

} // namespace
} // namespace gltftest
