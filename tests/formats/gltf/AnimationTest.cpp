// Animation channels evaluated through the host scene, KHR_animation_pointer channels, the choice
// of animations, the animation range and the frame rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GltfTestSupport.h"
#include "runtime/scene/Camera.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/FrameRate.h"
#include "scene/SceneBuilder.h"

namespace gltftest {
namespace {

// Writes small glTF files, reads them back and compares the result with values worked out by hand.
// A Fixture gathers nodes, cameras and channels, and WriteGltf puts them in a scratch folder. From
// there a test either calls Build and evaluates the host scene, or calls ReadSceneFile and looks
// at the tracks, warnings or error. File times are in seconds and host times in ticks, 4800 to the
// second, so expected ticks depend on that factor. The frame rate rules are also tested directly
// through ChooseRate and OnFrame, with no file. kS is the sine and cosine of 45 degrees, which
// makes (0, 0, kS, kS) a turn of 90 degrees about Z.
constexpr double kS = 0.70710678118654752;

/// A root "Root" with a child "N", whose local values are not touched by the axis change.
Fixture ChildScene() {
  Fixture f;
  // N must be added first: its index 0 is what Root's child list and the channels of the tests
  // refer to.
  f.AddNode({{"name", "N"}}, false);
  f.AddNode({{"name", "Root"}, {"children", {0}}});
  return f;
}

// Rounds to the nearest tick, so a decimal fraction that falls just short in binary doesn't lose
// one: 0.25 s is 1200 and -1 s is -4800.
TimeValue Ticks(double seconds) { return static_cast<TimeValue>(std::lround(seconds * 4800)); }

struct Sample {
  // May lie outside the keys. The expected value there is that of the nearest key, as at -1 s and
  // 3 s in the first case.
  double seconds;
  std::vector<double> value; ///< 3 components, or x y z w
};

struct InterpolationCase {
  const char* path;
  const char* interpolation;
  // One flat list, key after key. The 9s in the cubic translation case are the first in-tangent
  // and the last out-tangent, which no interval uses; reading tangents in the wrong order would
  // bring them into the result.
  std::vector<float> values; ///< per key, CUBICSPLINE: in-tangent, value, out-tangent
  // Worked for the cubic translation at 0.5 s: s is 0.25, so h10 = 0.140625, h01 = 0.15625 and h11
  // = -0.046875. Then x = 0.140625 * 2 * 3 + 0.15625 * 10 - 0.046875 * 2 * (-1) = 2.5. Cubic
  // rotations are normalized after the sum: z = 0.1105 and w = 0.9542 at 0.5 s become 0.1150 and
  // 0.9934.
  std::vector<Sample> samples;
};

// Keys at 0 and 2 s. Cubic: p(s) = h00 p0 + h10 2 m0 + h01 p1 + h11 2 m1 with m0 the first
// key's out-tangent and m1 the second's in-tangent (per second, the interval is 2 s).
const InterpolationCase kInterpolationCases[] = {
    {"translation", "LINEAR", {0, 0, 0, 10, -4, 2},
     {{-1, {0, 0, 0}}, {0, {0, 0, 0}}, {0.5, {2.5, -1, 0.5}}, {1, {5, -2, 1}}, {2, {10, -4, 2}}, {3, {10, -4, 2}}}},
    {"translation", "STEP", {0, 0, 0, 10, -4, 2}, {{0, {0, 0, 0}}, {1.5, {0, 0, 0}}, {2, {10, -4, 2}}, {5, {10, -4, 2}}}},
    {"translation", "CUBICSPLINE", {9, 9, 9, 0, 0, 0, 3, 0, 0, -1, 0, 0, 10, -4, 2, 9, 9, 9},
     {{0, {0, 0, 0}}, {0.5, {2.5, -0.625, 0.3125}}, {1, {6, -2, 1}}, {2, {10, -4, 2}}, {4, {10, -4, 2}}}},
    {"rotation", "LINEAR", {0, 0, 0, 1, 0, 0, float(kS), float(kS)},
     {{0, {0, 0, 0, 1}}, {0.5, {0, 0, 0.19509032201612825, 0.9807852804032304}},
      {1, {0, 0, 0.3826834323650898, 0.9238795325112867}}, {2, {0, 0, kS, kS}}, {3, {0, 0, kS, kS}}}},
    {"rotation", "STEP", {0, 0, 0, 1, 0, 0, float(kS), float(kS)}, {{1.5, {0, 0, 0, 1}}, {2, {0, 0, kS, kS}}}},
    {"rotation", "CUBICSPLINE", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, float(kS), float(kS), 0, 0, 0, 0},
     {{0.5, {0, 0, 0.11501586620387409, 0.9933636547213576}}, {1, {0, 0, 0.3826834323650898, 0.9238795325112867}},
      {2, {0, 0, kS, kS}}}},
    {"scale", "LINEAR", {1, 1, 1, 3, 1, 0.5f}, {{1, {2, 1, 0.75}}, {2, {3, 1, 0.5}}}},
    {"scale", "STEP", {1, 1, 1, 3, 1, 0.5f}, {{1, {1, 1, 1}}, {2, {3, 1, 0.5}}}},
    {"scale", "CUBICSPLINE", {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 3, 1, 0.5f, 0, 0, 0},
     {{0.5, {1.3125, 1, 0.921875}}, {1, {2, 1, 0.75}}}},
};

// Asks the controller that belongs to the path and flattens its answer, so one comparison serves
// every kind of value. A path other than "rotation" or "translation" is taken as scale.
std::vector<double> Evaluate(runtime::Node& node, const std::string& path, TimeValue t) {
  runtime::TransformController* tm = node.Transform();
  if (path == "rotation") {
    const Quat q = tm->Rotation()->Evaluate(t);
    // Same component order as the file, w last, so that results compare index by index with glTF
    // values.
    return {q.x, q.y, q.z, q.w};
  }
  const Point3 p = path == "translation" ? tm->Position()->Evaluate(t) : tm->Scale()->Evaluate(t);
  return {p.x, p.y, p.z};
}

void ExpectValue(const std::vector<double>& got, const std::vector<double>& want) {
  // The size check guards the indexing below. A failed ASSERT leaves this helper only; the calling
  // test goes on to its next sample.
  ASSERT_EQ(got.size(), want.size());
  // q and -q are one rotation.
  double sign = 1.0;
  // Four components mean a quaternion. One sign is applied to all four: (0, 0, 0, -1) against (0,
  // 0, 0, 1) gives a dot product of -1 and is accepted, while a single flipped component still
  // fails.
  if (want.size() == 4) {
    double dot = 0;
    for (std::size_t i = 0; i < 4; ++i) dot += got[i] * want[i];
    sign = dot < 0 ? -1.0 : 1.0;
  }
  // The keys went through floats and the expected values are doubles, so exact equality can't be
  // asked for.
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(sign * got[i], want[i], 2e-6) << "component " << i;
}

TEST(Animation, InterpolationsAsGltfDefinesThem) {
  testsupport::ScratchFolder tmp{"gltf"};
  for (const InterpolationCase& c : kInterpolationCases) {
    // Both ways of naming the target, node plus path and a JSON pointer, must give the same curve,
    // so they share one set of samples.
    for (bool pointer : {false, true}) {
      SCOPED_TRACE(std::string(c.path) + " " + c.interpolation + (pointer ? " by pointer" : ""));
      Fixture f = ChildScene();
      if (pointer) f.AddPointerChannel("A", std::string("/nodes/0/") + c.path, {0, 2}, c.values, c.interpolation);
      else f.AddChannel("A", 0, c.path, {0, 2}, c.values, c.interpolation);
      // Every round overwrites the same file, so it has to be read and validated before the next
      // round starts.
      const fs::path file = f.WriteGltf(tmp / "anim.gltf");
      const Built b = Build(file);
      runtime::Node* node = b.scene->FindNode("N");
      ASSERT_NE(node, nullptr);
      for (const Sample& s : c.samples) {
        SCOPED_TRACE("at " + std::to_string(s.seconds) + " s");
        ExpectValue(Evaluate(*node, c.path, Ticks(s.seconds)), s.value);
      }
      EXPECT_VALID_GLTF(file);
    }
  }
}

template <class T>
std::size_t Put(std::vector<std::uint8_t>& bin, std::initializer_list<T> values) {
  // Pads to a multiple of 4, the strictest alignment needed for the component types used here: 10
  // bytes become 12. Only the start is aligned; the next call pads whatever this one leaves
  // uneven.
  bin.resize((bin.size() + 3) / 4 * 4, 0);
  const std::size_t at = bin.size();
  for (T v : values) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    // The bytes are copied from the loop's own variable, not from the buffer, so growth of the
    // buffer can't invalidate the pointer.
    bin.insert(bin.end(), p, p + sizeof v);
  }
  // The offset after padding, to be used as the byteOffset of the view over these values.
  return at;
}

TEST(Animation, KeysFromStridedNormalizedAndSparseAccessors) {
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f = ChildScene();
  const int times = f.AddFloats({0, 1}, "SCALAR");
  // Translation: VEC3 floats 16 bytes apart, a junk float after each (stricter than the reader,
  // glTF allows no stride here).
  const std::size_t strided = Put<float>(f.bin, {1, 2, 3, -99, 4, 5, 6, -99});
  // This becomes view 1, since the key times already took view 0. The accessors below name their
  // views by number, so the order of the Add calls must stay as it is.
  f.Add("bufferViews", {{"buffer", 0}, {"byteOffset", strided}, {"byteLength", 32}, {"byteStride", 16}});
  const int translation = f.Add("accessors", {{"bufferView", 1}, {"componentType", 5126}, {"count", 2}, {"type", "VEC3"}});
  // Rotation: normalized shorts, the identity and 90 degrees about Z.
  const std::size_t shorts = Put<std::int16_t>(f.bin, {0, 0, 0, 32767, 0, 0, 23170, 23170});
  f.Add("bufferViews", {{"buffer", 0}, {"byteOffset", shorts}, {"byteLength", 16}});
  const int rotation =
      f.Add("accessors", {{"bufferView", 2}, {"componentType", 5122}, {"normalized", true}, {"count", 2}, {"type", "VEC4"}});
  // Scale: no buffer view (all zeros) with both keys substituted sparsely.
  const std::size_t indices = Put<std::uint16_t>(f.bin, {0, 1});
  // Two keys of three floats, the 24 bytes of view 4. The indices before them fill exactly 4
  // bytes, so no padding falls in between.
  const std::size_t values = Put<float>(f.bin, {1, 1, 1, 3, 1, 0.5f});
  f.Add("bufferViews", {{"buffer", 0}, {"byteOffset", indices}, {"byteLength", 4}});
  f.Add("bufferViews", {{"buffer", 0}, {"byteOffset", values}, {"byteLength", 24}});
  // Without a buffer view the accessor starts as zeros, and the sparse part replaces elements 0
  // and 1. A reader that skipped the substitution would give a scale of 0.
  const int scale = f.Add("accessors", {{"componentType", 5126}, {"count", 2}, {"type", "VEC3"},
                                        {"sparse", {{"count", 2}, {"indices", {{"bufferView", 3}, {"componentType", 5123}}},
                                                    {"values", {{"bufferView", 4}}}}}});
  json& anim = f.doc["animations"] = json::array({{{"name", "A"}, {"samplers", json::array()}, {"channels", json::array()}}});
  const std::pair<int, const char*> outputs[] = {{translation, "translation"}, {rotation, "rotation"}, {scale, "scale"}};
  for (const auto& [output, path] : outputs) {
    // The channel goes in before its sampler, because the current sampler count is the index the
    // sampler is about to get. Swapping the two lines would make each channel point one past its
    // own.
    anim[0]["channels"].push_back({{"sampler", anim[0]["samplers"].size()}, {"target", {{"node", 0}, {"path", path}}}});
    // No interpolation is named, so glTF's default LINEAR applies. The scale check at 2400 ticks
    // relies on it: halfway from (1, 1, 1) to (3, 1, 0.5) is (2, 1, 0.75).
    anim[0]["samplers"].push_back({{"input", times}, {"output", output}});
  }
  const fs::path file = f.WriteGltf(tmp / "accessors.gltf");
  const Built b = Build(file);
  runtime::Node* node = b.scene->FindNode("N");
  ASSERT_NE(node, nullptr);
  ExpectValue(Evaluate(*node, "translation", 4800), {4, 5, 6});
  // The time goes back to 0 after the last key was read, so the value must depend on the time
  // asked for and not on the order of the calls.
  ExpectValue(Evaluate(*node, "translation", 0), {1, 2, 3});
  ExpectValue(Evaluate(*node, "rotation", 4800), {0, 0, kS, kS});
  ExpectValue(Evaluate(*node, "scale", 2400), {2, 1, 0.75});
  // No validator check: glTF forbids byteStride on sampler data, which the reader takes anyway.
}

TEST(Animation, RotationKeysTurnTheWayGltfTurns) {
  // 90 degrees about +Z takes the local X axis to +Y.
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f = ChildScene();
  f.AddChannel("A", 0, "rotation", {0, 1}, {0, 0, 0, 1, 0, 0, float(kS), float(kS)});
  const Built b = Build(f.WriteGltf(tmp / "turn.gltf"));
  const Matrix3 local = b.scene->FindNode("N")->LocalTransform(4800);
  // Each row holds the image of one local axis: row 0 says X goes to +Y, row 1 that Y goes to -X.
  // A turn the other way would swap the signs.
  EXPECT_NEAR(local.GetRow(0).x, 0, 1e-6);
  EXPECT_NEAR(local.GetRow(0).y, 1, 1e-6);
  EXPECT_NEAR(local.GetRow(1).x, -1, 1e-6);
}

TEST(Animation, RootKeysAreInHostAxes) {
  // Root translation (1, 2, 3) is the host's (1, -3, 2); root rotation 90 degrees about glTF +Y
  // (the host's -Z) takes the node's X axis to glTF -Z, the host's +Y.
  testsupport::ScratchFolder tmp{"gltf"};
  // A lone root, unlike ChildScene, because the axis change shows in the values of root nodes: (x,
  // y, z) becomes (x, -z, y).
  Fixture f;
  const int root = f.AddNode({{"name", "R"}});
  f.AddChannel("A", root, "translation", {0, 1}, {0, 0, 0, 1, 2, 3});
  f.AddChannel("A", root, "rotation", {0, 1}, {0, 0, 0, 1, 0, float(kS), 0, float(kS)});
  const Built b = Build(f.WriteGltf(tmp / "root.gltf"));
  const Matrix3 world = b.scene->FindNode("R")->GetWorldTransform(4800);
  EXPECT_NEAR(world.GetTrans().x, 1, 1e-6);
  EXPECT_NEAR(world.GetTrans().y, -3, 1e-6);
  EXPECT_NEAR(world.GetTrans().z, 2, 1e-6);
  // The rows are the node's own glTF axes seen in host space. Y, the axis of the turn, stays up
  // and so has z = 1 in row 1; Z goes to glTF +X, which has no host z, hence the 0 in row 2.
  EXPECT_NEAR(world.GetRow(0).y, 1, 1e-6);
  EXPECT_NEAR(world.GetRow(2).z, 0, 1e-6);
  EXPECT_NEAR(world.GetRow(1).z, 1, 1e-6);
}

TEST(Animation, CameraYfovPointerDrivesTheFieldOfViewTrack) {
  // yfov 0.5 to 1.0 over a second at aspect 1.5. The host keeps horizontal fields, which are not
  // linear in yfov: at every frame the host must give the horizontal field of the glTF curve.
  struct FovCase {
    const char* interpolation;
    std::vector<float> values;
    // Horizontal field H(y) = 2 atan(1.5 tan(y / 2)). The cubic case has yfov = 0.5 * 0.5 + 0.125
    // * 0.6 + 0.5 * 1.0 = 0.825 at the middle. Averaging the horizontal fields of the two linear
    // keys would give 1.0523 instead of 1.0667, far outside the tolerance.
    double atHalf; ///< horizontal field at 0.5 s
  };
  const FovCase cases[] = {
      {"LINEAR", {0.5f, 1.0f}, 1.0667206633665374},                           // H(0.75)
      {"STEP", {0.5f, 1.0f}, 0.7315541801836253},                             // H(0.5)
      {"CUBICSPLINE", {0, 0.5f, 0.6f, 0, 1.0f, 0}, 1.161736442652153},        // H(0.825)
  };
  testsupport::ScratchFolder tmp{"gltf"};
  for (const FovCase& c : cases) {
    SCOPED_TRACE(c.interpolation);
    Fixture f;
    // The camera's fixed yfov of 0.6 equals neither key. If it leaked through outside the keys,
    // the checks before 0 and after 4800 ticks would fail.
    f.Add("cameras", {{"type", "perspective"}, {"perspective", {{"yfov", 0.6}, {"aspectRatio", 1.5}, {"znear", 0.1}}}});
    f.AddNode({{"name", "Cam"}, {"camera", 0}});
    f.AddPointerChannel("Zoom", "/cameras/0/perspective/yfov", {0, 1}, c.values, c.interpolation);
    const fs::path file = f.WriteGltf(tmp / "zoom.gltf");
    const Built b = Build(file);
    // Frames of 200 ticks put 2400 exactly on frame 12, where the curve must be met, and 2500
    // midway between two frames, where only closeness is asked.
    ASSERT_EQ(b.scene->FrameRate(), 24);
    // The cast is unchecked and relies on this node's object being the camera added above.
    auto* camera = static_cast<runtime::Camera*>(b.scene->FindNode("Cam")->EvaluateObject(0));
    ASSERT_NE(camera->FovTrack(), nullptr);
    EXPECT_NEAR(camera->GetFov(-200), 0.7315541801836253, 1e-6);
    EXPECT_NEAR(camera->GetFov(0), 0.7315541801836253, 1e-6);
    EXPECT_NEAR(camera->GetFov(2400), c.atHalf, 1e-6);
    EXPECT_NEAR(camera->GetFov(4800), 1.3729818534919813, 1e-6);
    EXPECT_NEAR(camera->GetFov(9600), 1.3729818534919813, 1e-6);
    // Between frames the host interpolates, off the curve by far less than a frame's change.
    EXPECT_NEAR(camera->GetFov(2500), camera->GetFov(2400), 0.02);
    EXPECT_VALID_GLTF(file);
  }
}

TEST(Animation, AVeryLongFieldOfViewTrackKeepsItsOwnKeys) {
  // A few bytes of file must not ask for a key at each of 27 million frames.
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f;
  f.Add("cameras", {{"type", "perspective"}, {"perspective", {{"yfov", 0.6}, {"aspectRatio", 1.5}, {"znear", 0.1}}}});
  f.AddNode({{"name", "Cam"}, {"camera", 0}});
  // 400000 s is 1.92e9 ticks, large but still accepted; the 1e6 s used in a later test is refused.
  // The length alone has to trigger the fallback to file keys.
  f.AddPointerChannel("Zoom", "/cameras/0/perspective/yfov", {0, 1, 400000}, {0.5f, 1.0f, 0.5f});
  gltf::ReadOptions options;
  options.framesPerSecond = 60;
  auto scene = ReadSceneFile(f.WriteGltf(tmp / "long.gltf"), options);
  ASSERT_TRUE(scene.ok()) << scene.error().message;
  const gltf::Track& track = scene->tracks.at(0);
  EXPECT_EQ(track.ticks.size(), 3u);
  // The fallback thins out the keys but still converts them: yfov 1.0 at the second key is stored
  // as the horizontal field for aspect 1.5.
  EXPECT_NEAR(track.values.at(1), 1.3729818534919813, 1e-6);
  ASSERT_EQ(scene->warnings.size(), 1u);
  EXPECT_NE(scene->warnings[0].find("keyed at the file's keys only"), std::string::npos) << scene->warnings[0];
}

TEST(Animation, PointersTheHostCannotApplyAreWarningsOrErrors) {
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f = ChildScene();
  f.Add("materials", {{"name", "M"}});
  f.AddPointerChannel("A", "/materials/0/emissiveFactor", {0, 1}, {0, 0, 0, 1, 1, 1});
  auto warned = ReadSceneFile(f.WriteGltf(tmp / "material.gltf"));
  ASSERT_TRUE(warned.ok()) << warned.error().message;
  // A target that can't be applied costs only its own channel. The read succeeds with one warning
  // and leaves no empty track behind.
  EXPECT_TRUE(warned->tracks.empty());
  ASSERT_EQ(warned->warnings.size(), 1u);
  EXPECT_NE(warned->warnings[0].find("'/materials/0/emissiveFactor' is not applied"), std::string::npos)
      << warned->warnings[0];

  Fixture o;
  o.Add("cameras", {{"type", "orthographic"}, {"orthographic", {{"xmag", 1}, {"ymag", 1}, {"znear", 0.1}, {"zfar", 9}}}});
  o.AddNode({{"name", "Cam"}, {"camera", 0}});
  // The pointer names a perspective property of a camera that has none. The file contradicts
  // itself here, and that is an error rather than a warning.
  o.AddPointerChannel("A", "/cameras/0/perspective/yfov", {0, 1}, {0.5f, 1.0f});
  auto refused = ReadSceneFile(o.WriteGltf(tmp / "ortho.gltf"));
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("which is orthographic"), std::string::npos) << refused.error().message;
}

TEST(Animation, AllAnimationsApplyUnlessOneIsNamed) {
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f;
  const int walker = f.AddNode({{"name", "Walker"}});
  const int flyer = f.AddNode({{"name", "Flyer"}});
  f.AddChannel("Walk", walker, "translation", {0, 1}, {0, 0, 0, 1, 0, 0});
  f.AddChannel("Fly", flyer, "translation", {0, 2}, {0, 0, 0, 0, 5, 0});
  const fs::path file = f.WriteGltf(tmp / "two.gltf");

  // Gives the names of the animated nodes in track order. A failed read comes back as a single
  // "error: ..." entry, so success and failure are checked with the same comparison.
  const auto animatedNodes = [&](std::optional<std::string> animation) {
    gltf::ReadOptions options;
    if (animation) options.animations = {std::move(*animation)};
    std::vector<std::string> names;
    auto scene = ReadSceneFile(file, options);
    if (!scene) return std::vector<std::string>{"error: " + scene.error().message};
    for (const auto& t : scene->tracks) names.push_back(scene->nodes[static_cast<std::size_t>(t.node)].name);
    return names;
  };
  EXPECT_EQ(animatedNodes(std::nullopt), (std::vector<std::string>{"Walker", "Flyer"}));
  EXPECT_EQ(animatedNodes("Fly"), (std::vector<std::string>{"Flyer"}));
  // No animation is called "0", so the text is taken as an index and picks the first one, "Walk".
  EXPECT_EQ(animatedNodes("0"), (std::vector<std::string>{"Walker"}));
  EXPECT_EQ(animatedNodes("Run"), (std::vector<std::string>{"error: no animation 'Run' in the file; it has 'Walk', 'Fly'"}));
  EXPECT_VALID_GLTF(file);
}

TEST(Animation, TwoAnimationsOfOnePropertyNeedAChoice) {
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f;
  const int n = f.AddNode({{"name", "N"}});
  f.AddChannel("First", n, "translation", {0, 1}, {0, 0, 0, 1, 0, 0});
  f.AddChannel("Second", n, "translation", {0, 1}, {0, 0, 0, 2, 0, 0});
  const fs::path file = f.WriteGltf(tmp / "clash.gltf");
  auto both = ReadSceneFile(file);
  ASSERT_FALSE(both.ok());
  EXPECT_NE(both.error().message.find("both animate node 0's translation"), std::string::npos) << both.error().message;
  gltf::ReadOptions second;
  second.animations = {"Second"};
  auto one = ReadSceneFile(file, second);
  ASSERT_TRUE(one.ok()) << one.error().message;
  // Values lie flat, three to a key, so index 3 is x of the second key. It is 2 in "Second" and 1
  // in "First", which shows whose keys were kept.
  EXPECT_FLOAT_EQ(one->tracks.at(0).values.at(3), 2.0f);
}

struct RangeCase {
  const char* name;
  // Either empty or exactly two times, since the test always supplies values for two keys.
  std::vector<float> times;  ///< empty: nothing animated
  // Without a value the reader picks the rate from the key times.
  std::optional<int> fps;
  int wantFps;
  Interval wantRange;
};

// Starts round down and ends round up, in frames of 4800 / fps ticks. At 30 fps 0.01 s is frame
// 0.3 and 1.02 s is 30.6, giving 0 to 31. At 25 fps 0.5 s is 12.5 and 2.25 s is 56.25, giving 12
// to 57. A key already on a frame isn't pushed further: 2.25 s at 24 fps stays 54. With no keys
// the range is 100 frames at whichever rate applies.
TEST(Animation, RangeIsTheKeysRoundedOutToWholeFrames) {
  const RangeCase cases[] = {
      {"off-frame keys at the default 30 fps", {0.01f, 1.02f}, std::nullopt, 30, Interval(0, 31 * 160)},
      {"keys on 24 fps frames", {0.5f, 2.25f}, std::nullopt, 24, Interval(12 * 200, 54 * 200)},
      {"explicit 25 fps off the keys' frames", {0.5f, 2.25f}, 25, 25, Interval(12 * 192, 57 * 192)},
      {"nothing animated", {}, std::nullopt, 30, Interval(0, 100 * 160)},
      {"nothing animated at 25 fps", {}, 25, 25, Interval(0, 100 * 192)},
  };
  testsupport::ScratchFolder tmp{"gltf"};
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = ChildScene();
    if (!c.times.empty()) f.AddChannel("A", 0, "translation", c.times, {0, 0, 0, 1, 1, 1});
    gltf::ReadOptions options;
    options.framesPerSecond = c.fps;
    const Built b = Build(f.WriteGltf(tmp / "range.gltf"), options);
    EXPECT_EQ(b.description.framesPerSecond, c.wantFps);
    EXPECT_EQ(b.scene->FrameRate(), c.wantFps);
    EXPECT_EQ(b.scene->AnimRange().Start(), c.wantRange.Start());
    EXPECT_EQ(b.scene->AnimRange().End(), c.wantRange.End());
  }
}

TEST(Animation, KeyTimesOutsideTheHostsTimeRangeAreRefused) {
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f = ChildScene();
  // 1e6 s would be 4.8e9 ticks. The whole read fails; the key is neither clamped nor dropped.
  f.AddChannel("A", 0, "translation", {0.0f, 1.0e6f}, {0, 0, 0, 1, 1, 1});
  auto scene = ReadSceneFile(f.WriteGltf(tmp / "long.gltf"));
  ASSERT_FALSE(scene.ok());
  EXPECT_NE(scene.error().message.find("beyond the host's time range"), std::string::npos) << scene.error().message;
}

/// Channels 0 and 1 of animation "A" (translation and rotation of node 0) on one key-time
/// accessor, channel 2 (scale) on its own.
Fixture SharedTimesScene(const std::vector<float>& shared) {
  Fixture f = ChildScene();
  f.AddChannel("A", 0, "translation", shared, std::vector<float>(3 * shared.size(), 1.0f));
  std::vector<float> rotations;
  for (std::size_t k = 0; k < shared.size(); ++k) rotations.insert(rotations.end(), {0, 0, 0, 1});
  f.AddChannel("A", 0, "rotation", shared, rotations);
  f.AddChannel("A", 0, "scale", {0.25f, 0.5f}, {1, 1, 1, 2, 2, 2});
  // Sampler 1 belongs to the rotation channel because the channels were added in that order.
  // Pointing its input at sampler 0's accessor creates the sharing; both channels need the same
  // number of keys for this to hold.
  auto& samplers = f.doc["animations"][0]["samplers"];
  samplers[1]["input"] = samplers[0]["input"];
  return f;
}

TEST(Animation, ChannelsSharingKeyTimesEachGetTheirTicks) {
  testsupport::ScratchFolder tmp{"gltf"};
  const Built b = Build(SharedTimesScene({0.0f, 0.5f, 1.0f}).WriteGltf(tmp / "shared.gltf"));
  ASSERT_EQ(b.description.tracks.size(), 3u);
  const std::vector<TimeValue> want{0, Ticks(0.5), Ticks(1.0)};
  EXPECT_EQ(b.description.tracks[0].ticks, want);
  EXPECT_EQ(b.description.tracks[1].ticks, want);
  // The channel with its own times must not pick up the ticks of the shared list. Its key count
  // differs too, two against three.
  EXPECT_EQ(b.description.tracks[2].ticks, (std::vector<TimeValue>{Ticks(0.25), Ticks(0.5)}));
  EXPECT_EQ(b.description.framesPerSecond, 24) << "the smallest rate that fits both lists";
}

TEST(Animation, SharedKeyTimesOutOfRangeNameTheFirstChannel) {
  testsupport::ScratchFolder tmp{"gltf"};
  auto scene = ReadSceneFile(SharedTimesScene({0.0f, 1.0e6f}).WriteGltf(tmp / "long.gltf"));
  ASSERT_FALSE(scene.ok());
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // prefix. Rotation uses the same bad times, yet the message must name channel 0.
  EXPECT_EQ(scene.error().message.rfind("animation 'A' channel 0: key time", 0), 0u) << scene.error().message;
}

// Each case is a set of key-time lists and the rate expected for all of them together. 1/25 s is
// frame 1 at 25 fps and frame 2 at 50, so adding 1/50 s moves the choice to 50. With no fitting
// candidate, or no keys at all, the answer is 30.
TEST(FrameRate, TheSmallestCandidateThatPutsEveryKeyOnAFrame) {
  const std::pair<std::vector<std::vector<float>>, int> cases[] = {
      {{{0.0f, 5.0f / 24}}, 24},
      {{{0.0f, 0.04f}}, 25},
      {{{1.0f / 30}}, 30},
      {{{1.0f / 48}}, 48},
      {{{0.02f}}, 50},
      {{{1.0f / 60}}, 60},
      {{{0.5f, 1.0f}}, 24},
      {{{1.0f / 25}, {1.0f / 50}}, 50},   // every list counts
      {{{1.0f / 24}, {1.0f / 25}}, 30},   // no candidate fits both
      {{{0.01f}}, 30},
      {{{3600.0f + 1.0f / 24}}, 24},     // an hour in: float rounding is not an off-frame time
      {{{}}, 30},
      {{}, 30},
  };
  for (const auto& [lists, want] : cases) {
    // The spans only view the lists, which stay alive in the cases array during the call.
    std::vector<std::span<const float>> spans(lists.begin(), lists.end());
    EXPECT_EQ(gltf::ChooseRate(spans), want) << (lists.empty() || lists[0].empty() ? -1.0f : lists[0][0]);
  }
}

TEST(FrameRate, OnFrameAllowsFourUlpsOfTheTimeAtEveryMagnitude) {
  // The tolerance as first written, through the C library: a thousandth of a frame, or four float
  // ulps of the time when that is more.
  const auto reference = [](float seconds, int fps) {
    // Widened before multiplying, so the product adds no float rounding of its own to the error
    // being measured.
    const double frames = static_cast<double>(seconds) * fps;
    // Spacing of floats near this time: 3600 lies between 2^11 and 2^12, so it is 2^-12 s, and
    // four of them at 30 fps allow 0.029 frame. At that rate this exceeds a thousandth of a frame
    // from 128 s on. The lower bound of 1e-30 keeps zero away from ilogb, and zero does occur
    // below, when a tiny base is rounded to frame 0.
    const double ulp = std::ldexp(1.0, std::ilogb(std::max(std::fabs(seconds), 1e-30f)) - 23);
    return std::fabs(frames - std::round(frames)) <= std::max(1e-3, 4.0 * ulp * fps);
  };
  for (int fps : {24, 30, 60}) {
    for (float base : {1e-30f, 1e-7f, 0.5f, 1.0f, 3600.0f, 65536.0f, 447392.0f}) {
      // Whole frames and the floats just beside them, and times between frames.
      for (float t : {base, std::round(base * fps) / fps, std::nextafter(std::round(base * fps) / fps, 0.0f),
                      std::nextafter(base, 1e30f), base + 0.5f / fps, base + 0.4999f / fps}) {
        // Negative times must be judged like positive ones, since the tolerance depends on
        // magnitude alone.
        for (float s : {t, -t}) EXPECT_EQ(gltf::OnFrame(s, fps), reference(s, fps)) << s << " s at " << fps;
      }
    }
  }
  // A day in, floats are 1/128 s apart. The stored time is about 0.08 frame off, and the tolerance
  // there is 0.94 frame.
  EXPECT_TRUE(gltf::OnFrame(3600.0f * 24 + 1.0f / 3, 30));
  EXPECT_FALSE(gltf::OnFrame(0.5f / 30, 30));
  // Kept apart from the comparison above, as these values have no finite exponent to derive a
  // tolerance from. The answer must simply be false.
  for (float odd : {INFINITY, -INFINITY, NAN}) EXPECT_FALSE(gltf::OnFrame(odd, 30)) << odd;
}

TEST(FrameRate, AnExplicitRateWinsAndMustBeOneTheHostKeeps) {
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f = ChildScene();
  f.AddChannel("A", 0, "translation", {0.0f, 1.0f / 24}, {0, 0, 0, 1, 1, 1});
  const fs::path file = f.WriteGltf(tmp / "fps.gltf");
  gltf::ReadOptions sixty;
  sixty.framesPerSecond = 60;
  auto scene = ReadSceneFile(file, sixty);
  ASSERT_TRUE(scene.ok()) << scene.error().message;
  EXPECT_EQ(scene->framesPerSecond, 60);
  // 1/24 s is frame 2.5 at 60 fps, yet the key stays at tick 200 and isn't moved to a frame at 160
  // or 240. An explicit rate leaves the key times alone.
  EXPECT_EQ(scene->tracks.at(0).ticks, (std::vector<TimeValue>{0, 200}));
  gltf::ReadOptions seven;
  seven.framesPerSecond = 7;
  auto refused = ReadSceneFile(file, seven);
  // An unusable rate is an error, not a silent return to the 24 fps that these keys would lead to.
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("7 frames per second"), std::string::npos) << refused.error().message;
}

} // namespace
} // namespace gltftest
