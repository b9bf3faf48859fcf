// Collada cameras, animations and units as the file states them: the hand-written files of
// tests/data/formats/collada (each says its expected angle in a comment) and small documents made
// here for the refusals, each checked by its whole message.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "AssimpTestSupport.h"
#include "base/Angles.h"
#include "formats/assimp/ColladaFacts.h"
#include "scene/FrameRate.h"
#include "tests/support/TestFiles.h"

namespace assimptest {
namespace {

constexpr double kDegree = base::kRadiansPerDegree;

const scene::CameraDescription& OnlyCamera(const scene::SceneDescription& d) {
  EXPECT_EQ(d.cameras.size(), 1u);
  return d.cameras.front();
}

struct LensCase {
  const char* file;
  bool perspective;
  double hfov;    ///< radians, as the file's comment works it out
  double aspect;
};

class ColladaLens : public ::testing::TestWithParam<LensCase> {};

TEST_P(ColladaLens, IsTheOneTheFileStates) {
  auto d = ReadFixture(std::string("collada/") + GetParam().file);
  ASSERT_TRUE(d.ok()) << d.error();
  const scene::CameraDescription& cam = OnlyCamera(*d);
  EXPECT_EQ(cam.perspective, GetParam().perspective);
  EXPECT_NEAR(cam.fov, GetParam().hfov, 1e-6);
  EXPECT_NEAR(cam.aspect, GetParam().aspect, 1e-6);
  for (const std::string& w : d->warnings) ADD_FAILURE() << "a warning where the file states everything: " << w;
}

INSTANTIATE_TEST_SUITE_P(Files, ColladaLens,
                         ::testing::Values(LensCase{"named-xfov.dae", true, 37 * kDegree, 1.5},
                                           LensCase{"unnamed-xfov.dae", true, 37 * kDegree, 1.5},
                                           LensCase{"yfov-aspect.dae", true, 50.94197513 * kDegree, 1.7777778},
                                           LensCase{"xfov-yfov.dae", true, 60 * kDegree, 1.5862568277},
                                           LensCase{"orthographic.dae", false, 0.0312474572, 2.0}),
                         [](const ::testing::TestParamInfo<LensCase>& i) { return testsupport::TestName(i.param.file); });

const scene::Track* TrackOn(const scene::SceneDescription& d, scene::TrackTarget target, int index) {
  for (const scene::Track& t : d.tracks) {
    if (t.target == target && (target == scene::TrackTarget::Fov ? t.camera : t.node) == index) return &t;
  }
  return nullptr;
}

/// The value of a linear one-component track at tick t (a key must be at t).
double At(const scene::Track& track, TimeValue t) {
  for (std::size_t k = 0; k < track.ticks.size(); ++k) {
    if (track.ticks[k] == t) return track.values[k];
  }
  ADD_FAILURE() << track.origin << " has no key at tick " << t;
  return 0.0;
}

// zoom.dae: an xfov zoom keyed where the file keys it, a yfov zoom turned into horizontal angles
// at every frame, and a move by one value of a translate: the file's comment works out each.
TEST(ColladaAnimation, ZoomsAndMovesAreTheFilesOwn) {
  formats::ReadOptions options;
  options.framesPerSecond = scene::FrameRate(24);
  auto d = ReadFixture("collada/zoom.dae", options);
  ASSERT_TRUE(d.ok()) << d.error();
  ASSERT_EQ(d->nodes.size(), 2u);
  const int zoomX = d->nodes[0].camera, zoomY = d->nodes[1].camera;
  constexpr TimeValue kFrame = 200;  // ticks at 24 fps

  const scene::Track* across = TrackOn(*d, scene::TrackTarget::Fov, zoomX);
  ASSERT_NE(across, nullptr);
  EXPECT_EQ(across->ticks, (std::vector<TimeValue>{0, 24 * kFrame, 48 * kFrame}));
  EXPECT_NEAR(At(*across, 24 * kFrame), 80 * kDegree, 1e-6);
  EXPECT_NEAR(At(*across, 48 * kFrame), 60 * kDegree, 1e-6);

  const scene::Track* upDown = TrackOn(*d, scene::TrackTarget::Fov, zoomY);
  ASSERT_NE(upDown, nullptr);
  EXPECT_EQ(upDown->ticks.size(), 25u);  // frames 0 to 24
  EXPECT_NEAR(At(*upDown, 0), 2 * std::atan(std::tan(15 * kDegree) * 2), 1e-6);
  EXPECT_NEAR(At(*upDown, 12 * kFrame), 79.27854448 * kDegree, 1e-6);
  EXPECT_NEAR(At(*upDown, 24 * kFrame), 98.2132107 * kDegree, 1e-6);

  const scene::Track* move = TrackOn(*d, scene::TrackTarget::Translation, 0);
  ASSERT_NE(move, nullptr) << "ZoomX's node is not moved";
  ASSERT_EQ(move->ticks, (std::vector<TimeValue>{0, 48 * kFrame}));
  EXPECT_FLOAT_EQ(move->values[3], 48.0f);
  EXPECT_FLOAT_EQ(move->values[4], -10.0f);
  EXPECT_FLOAT_EQ(move->values[5], 2.0f);
  EXPECT_EQ(TrackOn(*d, scene::TrackTarget::Translation, 1), nullptr) << "ZoomY's node is not animated";
  EXPECT_EQ(d->animationRange, Interval(0, 48 * kFrame));
}

TEST(ColladaAnimation, OneIsChosenByItsNameOrNumber) {
  formats::ReadOptions options;
  options.animations = {"Zooms"};
  auto named = ReadFixture("collada/zoom.dae", options);
  ASSERT_TRUE(named.ok()) << named.error();
  EXPECT_EQ(named->tracks.size(), 5u);  // the node's position, rotation and scale; two zooms
  options.animations = {"0"};
  EXPECT_TRUE(ReadFixture("collada/zoom.dae", options).ok());
  options.animations = {"Pan"};
  auto missing = ReadFixture("collada/zoom.dae", options);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().What(), "'collada/zoom.dae' could not be read: no animation 'Pan' in the file; it has 'Zooms'");
}

/// A camera on node Cam 10 m out along X, the unit and the animations as given.
std::string Document(const std::string& meter, const std::string& animations = "") {
  return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit meter=")" + meter + R"("/><up_axis>Z_UP</up_axis></asset>
  <library_cameras><camera id="cam"><optics><technique_common><perspective><xfov>50</xfov><aspect_ratio>1.5</aspect_ratio>
  </perspective></technique_common></optics></camera></library_cameras>
  <library_animations>)" + animations + R"(</library_animations>
  <library_visual_scenes><visual_scene id="Scene">
    <node id="Cam"><translate sid="location">10 0 2</translate><instance_camera url="#cam"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#Scene"/></scene>
</COLLADA>
)";
}

/// One animation 'A' on target, its times and its values as the sources hold them.
std::string Animation(const std::string& target, const std::string& times, int timeCount, const std::string& values,
                      int valueCount, int stride, const std::string& id = "a") {
  const auto source = [&](const std::string& name, const std::string& numbers, int count, int s) {
    return "<source id=\"" + id + name + "\"><float_array id=\"" + id + name + "-a\">" + numbers +
           "</float_array><technique_common><accessor source=\"#" + id + name + "-a\" count=\"" + std::to_string(count) +
           "\" stride=\"" + std::to_string(s) + "\"/></technique_common></source>";
  };
  return "<animation id=\"" + id + "\" name=\"A\">" + source("t", times, timeCount, 1) + source("v", values, valueCount, stride) +
         "<sampler id=\"" + id + "s\"><input semantic=\"INPUT\" source=\"#" + id + "t\"/><input semantic=\"OUTPUT\" source=\"#" +
         id + "v\"/></sampler><channel source=\"#" + id + "s\" target=\"" + target + "\"/></animation>";
}

/// Document("1") with more nodes beside Cam and a <library_nodes> of library.
std::string WithNodes(const std::string& nodes, const std::string& library = "") {
  std::string document = Document("1");
  document.insert(document.find("</visual_scene>"), nodes);
  document.insert(document.find("<library_visual_scenes>"), "<library_nodes>" + library + "</library_nodes>");
  return document;
}

/// Nodes n0 to n(depth - 1), each inside the one before.
std::string NestedNodes(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) open += "<node id=\"n" + std::to_string(i) + "\">", close += "</node>";
  return open + close;
}

/// Library nodes L0 to L(levels - 1), each instancing the next twice: 2^levels copies of the last.
std::string DoublingNodes(int levels) {
  std::string library;
  for (int i = 0; i < levels; ++i) {
    const std::string next = "<instance_node url=\"#L" + std::to_string(i + 1) + "\"/>";
    library += "<node id=\"L" + std::to_string(i) + "\">" + next + next + "</node>";
  }
  return library + "<node id=\"L" + std::to_string(levels) + "\"/>";
}

/// Document("1") with a one-triangle mesh on node G: its positions' float_array and its
/// <triangles> with the counts given.
std::string WithMesh(const std::string& arrayCount, const std::string& triangleCount) {
  std::string document = Document("1");
  document.insert(document.find("<library_visual_scenes>"),
                  R"(<library_geometries><geometry id="g"><mesh><source id="g-pos"><float_array id="g-pos-a" count=")" +
                      arrayCount + R"(">0 0 0 100 0 0 0 100 0</float_array><technique_common><accessor source="#g-pos-a" )"
                      R"(count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" )"
                      R"(type="float"/></accessor></technique_common></source><vertices id="g-v"><input semantic="POSITION" )"
                      R"(source="#g-pos"/></vertices><triangles count=")" + triangleCount +
                      R"("><input semantic="VERTEX" source="#g-v" offset="0"/><p>0 1 2</p></triangles></mesh></geometry>)"
                      R"(</library_geometries>)");
  document.insert(document.find("</visual_scene>"), R"(<node id="G"><instance_geometry url="#g"/></node>)");
  return document;
}

struct RefusalCase {
  const char* name;
  std::string document;
  std::string message;  ///< the error's whole text
};

class ColladaRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ColladaRefusal, SaysWhatIsWrongWithTheValue) {
  auto d = ReadBytesAs(Bytes(GetParam().document), assimp::FileKind::Collada);
  ASSERT_FALSE(d.ok()) << GetParam().name << " was read";
  EXPECT_EQ(d.error().What(), GetParam().message);
}

const std::string kUnitMessage = " is not a length: a unit must be a number of metres above 0";

INSTANTIATE_TEST_SUITE_P(
    Table, ColladaRefusal,
    ::testing::Values(
        RefusalCase{"UnitZero", Document("0"), "'test.dae' could not be read: its unit <unit meter=\"0\">" + kUnitMessage},
        RefusalCase{"UnitNegative", Document("-1"), "'test.dae' could not be read: its unit <unit meter=\"-1\">" + kUnitMessage},
        RefusalCase{"UnitNotFinite", Document("1e400"), "'test.dae' could not be read: its unit <unit meter=\"1e400\">" + kUnitMessage},
        RefusalCase{"UnitNotANumber", Document("one"), "'test.dae' could not be read: its unit <unit meter=\"one\">" + kUnitMessage},
        // 10 units of 1e38 m is past the largest single-precision number: no inf in the scene.
        RefusalCase{"UnitBeyondFloat", Document("1e38"),
                    "test.dae: node 'Cam': its values in metres are beyond the range of the host's numbers (the file's "
                    "unit makes them too large)"},
        RefusalCase{"KeysOutOfOrder", Document("1", Animation("Cam/location.X", "0 2 1", 3, "0 1 2", 3, 1)),
                    "'test.dae' could not be read: animation 'A', node 'Cam', channel 'Cam/location.X': key 2 at 1 s "
                    "does not come after key 1 at 2 s: key times must increase"},
        RefusalCase{"KeysAtOneTime", Document("1", Animation("cam/xfov", "0 1 1", 3, "40 50 60", 3, 1)),
                    "'test.dae' could not be read: animation 'A', camera 'cam', channel 'cam/xfov': key 2 at 1 s "
                    "does not come after key 1 at 1 s: key times must increase"},
        RefusalCase{"ZoomToNothing", Document("1", Animation("cam/xfov", "0 1", 2, "40 0", 2, 1)),
                    "'test.dae' could not be read: animation 'A', camera 'cam', channel 'cam/xfov': key 1 gives an "
                    "angle of 0 degrees; an angle of view is between 0 and 180 degrees"},
        RefusalCase{"FewerValuesThanTimes", Document("1", Animation("Cam/location", "0 1 2", 3, "0 0 0 1 1 1", 2, 3)),
                    "'test.dae' could not be read: animation 'A', node 'Cam', channel 'Cam/location': it has 3 key "
                    "times and 2 values"},
        RefusalCase{"CountBeyondData", Document("1", Animation("Cam/location", "0 1 2", 3, "0 0 0 1 1 1", 3, 3)),
                    "'test.dae' could not be read: animation 'A', node 'Cam', channel 'Cam/location': source '#av' "
                    "holds 6 values, not 3 keys of 3"},
        RefusalCase{"ValueNotANumber", Document("1", Animation("Cam/location.X", "0 1", 2, "0 x", 2, 1)),
                    "'test.dae' could not be read: animation 'A', node 'Cam', channel 'Cam/location.X': source '#av' "
                    "holds a value that is not a number"},
        RefusalCase{"TwoChannelsOnOneValue",
                    Document("1", Animation("Cam/location", "0 1", 2, "0 0 0 1 1 1", 2, 3) +
                                      Animation("Cam/location.Y", "0 1", 2, "0 5", 2, 1, "b")),
                    "'test.dae' could not be read: animation 'A' animates 'Cam/location.Y' twice; choose one animation "
                    "with --animation (the file has 'A', 'A')"},
        // assimp builds the node tree by recursion: refused before it overflows its stack.
        RefusalCase{"NodesNestTooDeep", WithNodes(NestedNodes(1001)),
                    "'test.dae' could not be read: its nodes nest more than 1000 deep (node 'n1000'), deeper than the "
                    "tool reads"},
        RefusalCase{"NodeInstancesItself",
                    WithNodes(R"(<node id="X"><instance_node url="#L0"/></node>)",
                              R"(<node id="L0"><node id="L1"><instance_node url="#L0"/></node></node>)"),
                    "'test.dae' could not be read: node 'L0' instances itself through <instance_node>: its tree has "
                    "no end"},
        RefusalCase{"InstancesMakeTooManyNodes", WithNodes(R"(<node id="X"><instance_node url="#L0"/></node>)", DoublingNodes(20)),
                    "'test.dae' could not be read: its <instance_node> elements make more than 1000000 nodes, more "
                    "than the tool reads"},
        // A count assimp would reserve gigabytes for, in a file of a few hundred bytes.
        RefusalCase{"ArrayCountBeyondItsText", WithMesh("4000000000", "1"),
                    "'test.dae' could not be read: its <float_array> in 'g-pos-a' says count=\"4000000000\", more than "
                    "the 21 characters of its text can hold"},
        RefusalCase{"TriangleCountBeyondItsIndices", WithMesh("9", "4000000000"),
                    "'test.dae' could not be read: its <triangles> in 'g' says count=\"4000000000\", more than the 5 "
                    "characters of its <p> can hold"},
        RefusalCase{"NotWellFormed", "<?xml version=\"1.0\"?>\n<COLLADA><asset></COLLADA>",
                    "'test.dae' could not be read: it is not well-formed XML: Start-end tags mismatch at byte 40"}),
    [](const auto& info) { return std::string(info.param.name); });

// Deep but bounded trees, one node instanced twice side by side (no cycle), and a mesh whose
// counts are true, are read.
TEST(ColladaNodeTree, DeepAndSharedNodesAreRead) {
  for (const std::string& document :
       {WithNodes(NestedNodes(999)),
        WithNodes(R"(<node id="X"><instance_node url="#L0"/><instance_node url="#L0"/></node>)", DoublingNodes(3)),
        WithMesh("9", "1")}) {
    auto d = ReadBytesAs(Bytes(document), assimp::FileKind::Collada);
    ASSERT_TRUE(d.ok()) << d.error();
    EXPECT_EQ(d->cameras.size(), 1u);
  }
}

// A member channel changes only its own value: the rest of the element, and the node's other
// elements, keep the file's values.
TEST(ColladaAnimation, AMemberChannelKeepsTheRestOfItsElement) {
  auto d = ReadBytesAs(Bytes(Document("1", Animation("Cam/location.Y", "0 1", 2, "0 5", 2, 1))), assimp::FileKind::Collada);
  ASSERT_TRUE(d.ok()) << d.error();
  const scene::Track* move = TrackOn(*d, scene::TrackTarget::Translation, 0);
  ASSERT_NE(move, nullptr);
  ASSERT_EQ(move->values.size(), 6u);
  EXPECT_FLOAT_EQ(move->values[0], 10.0f);
  EXPECT_FLOAT_EQ(move->values[1], 0.0f);
  EXPECT_FLOAT_EQ(move->values[3], 10.0f);
  EXPECT_FLOAT_EQ(move->values[4], 5.0f);
  EXPECT_FLOAT_EQ(move->values[5], 2.0f);
}

// A zoom on a camera no node shows is said, not dropped.
TEST(ColladaAnimation, AZoomOfACameraOnNoNodeIsSaid) {
  std::string document = Document("1", Animation("other/xfov", "0 1", 2, "40 50", 2, 1));
  const std::string camera = R"(<camera id="other"><optics><technique_common><perspective><xfov>40</xfov>)"
                             R"(</perspective></technique_common></optics></camera>)";
  document.insert(document.find("</library_cameras>"), camera);
  auto d = ReadBytesAs(Bytes(document), assimp::FileKind::Collada);
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_TRUE(d->tracks.empty());
  ASSERT_EQ(d->warnings.size(), 1u) << ::testing::PrintToString(d->warnings);
  EXPECT_EQ(d->warnings[0], "animation 'A', camera 'other', channel 'other/xfov': the camera is on no node of the "
                            "scene; its animation is not applied");
}

// What cannot be applied is said, in a few lines however many channels there are.
TEST(ColladaAnimation, ChannelsOnOtherTargetsAreListedAndCounted) {
  std::string many;
  for (int i = 0; i < 12; ++i) many += Animation("Material" + std::to_string(i) + "/color", "0 1", 2, "0 1", 2, 1, "m" + std::to_string(i));
  auto d = ReadBytesAs(Bytes(Document("1", many)), assimp::FileKind::Collada);
  ASSERT_TRUE(d.ok()) << d.error();
  ASSERT_EQ(d->warnings.size(), 9u) << ::testing::PrintToString(d->warnings);
  EXPECT_EQ(d->warnings[0], "animation 'A', channel 'Material0/color': the tool applies a node's transform elements (or "
                            "their X, Y, Z or ANGLE) and a camera's xfov and yfov, not this target; it is not applied");
  EXPECT_EQ(d->warnings[8], "and 4 more like it");
  EXPECT_TRUE(d->tracks.empty());
}

// assimp is given the file without its animations, and reads the same nodes and meshes from it.
TEST(ColladaFacts, TheCopyForAssimpHasNoAnimations) {
  const auto bytes = ReadBytes(Fixture("scene.dae"));
  auto facts = assimp::ReadColladaFacts(bytes, {});
  ASSERT_TRUE(facts.ok()) << facts.error();
  const std::string copy(facts->forAssimp.begin(), facts->forAssimp.end());
  EXPECT_NE(copy.find("<library_animations></library_animations>"), std::string::npos);
  EXPECT_EQ(copy.find("<animation"), std::string::npos);
  EXPECT_NE(copy.find("<library_visual_scenes>"), std::string::npos);
  EXPECT_EQ(facts->nodes.size(), 3u);
  EXPECT_EQ(facts->fovs.size(), 1u);
}

// A comment inside the library that holds its closing tag: cutting the text would break the XML
// (and assimp aborts on the animations it would then read), so the copy for assimp is written
// from the parsed document, and the file reads as it would without the comment.
TEST(ColladaFacts, ACommentThatLooksLikeATagStillKeepsTheAnimationsFromAssimp) {
  std::string document = Document("1", "<!-- an old </library_animations> note -->" +
                                           Animation("Cam/location.Y", "0 1", 2, "0 5", 2, 1));
  const auto bytes = Bytes(document);
  auto facts = assimp::ReadColladaFacts(bytes, {});
  ASSERT_TRUE(facts.ok()) << facts.error();
  const std::string copy(facts->forAssimp.begin(), facts->forAssimp.end());
  EXPECT_EQ(copy.find("<animation"), std::string::npos) << copy;
  EXPECT_NE(copy.find("<library_visual_scenes>"), std::string::npos) << copy;
  auto d = ReadBytesAs(bytes, assimp::FileKind::Collada);
  ASSERT_TRUE(d.ok()) << d.error();
  ASSERT_NE(TrackOn(*d, scene::TrackTarget::Translation, 0), nullptr);
  EXPECT_FLOAT_EQ(TrackOn(*d, scene::TrackTarget::Translation, 0)->values[4], 5.0f);
}

} // namespace
} // namespace assimptest
