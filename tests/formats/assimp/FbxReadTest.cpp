// What FBX files state and assimp does not apply: their axes and units, pivots and pre-rotations
// (which assimp 5.2.5 applies twice or not at all unless handled), the first frame of a take, and
// takes that animate the same node.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"
#include "AssimpTestSupport.h"

namespace assimptest {
namespace {

constexpr int kTicksPerFrame = 200;  // 24 fps
constexpr long long kFbxFrame = 1924423250;  // one frame at 24 fps in FBX time

Point3 P(double x, double y, double z) { return Point3(x, y, z); }

void ExpectNear(const Point3& a, const Point3& b, const char* what) {
  EXPECT_LT(Length(a - b), 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x
                                  << ", " << b.y << ", " << b.z << ")";
}

struct PivotCase {
  const char* file;
  int frame;
  Point3 position, view, up;  ///< host world (the files are Y up in metres: host = (x, -z, y))
};

class PivotFile : public ::testing::TestWithParam<PivotCase> {};

TEST_P(PivotFile, PlacesTheCameraAsTheFbxTransformSays) {
  auto d = ReadFixture(GetParam().file);
  ASSERT_TRUE(d.ok()) << d.error();
  auto built = Build(*d);
  runtime::Node* cam = CameraNode(*built, "Cam");
  ASSERT_NE(cam, nullptr);
  const Pose pose = PoseAt(*cam, GetParam().frame * kTicksPerFrame);
  ExpectNear(pose.position, GetParam().position, "position");
  ExpectNear(pose.view, GetParam().view, "view");
  ExpectNear(pose.up, GetParam().up, "up");
}

// The right answers, in the file's frame, are in tests/data/formats/README.md.
constexpr float kHalf = 0.70710678f;
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PivotFile,
    ::testing::Values(PivotCase{"pivot-prerotation.fbx", 12, P(50, 0, 0), P(kHalf, 0, -kHalf), P(0, 1, 0)},
                      PivotCase{"pivot-prerotation.fbx", 24, P(100, 0, 0), P(0, 0, -1), P(0, 1, 0)},
                      PivotCase{"pivot-rotation-pivot.fbx", 12, P(51.4645f, -3.5355f, 0), P(kHalf, kHalf, 0), P(0, 0, 1)},
                      PivotCase{"pivot-rotation-pivot.fbx", 24, P(105, -5, 0), P(0, 1, 0), P(0, 0, 1)},
                      PivotCase{"pivot-rotation-pivot.fbx", 0, P(0, 0, 0), P(1, 0, 0), P(0, 0, 1)}),
    [](const ::testing::TestParamInfo<PivotCase>& i) {
      return testsupport::TestName(std::string(i.param.file) + "_frame" + std::to_string(i.param.frame));
    });

// assimp fills the kinds of key a helper does not animate with one key of its rest value; those
// make no tracks and no key range.
TEST(PivotFile, LoneFillerKeysMakeNoTracks) {
  auto d = ReadFixture("pivot-rotation-pivot.fbx");
  ASSERT_TRUE(d.ok()) << d.error();
  ASSERT_EQ(d->tracks.size(), 2u);
  for (const scene::Track& t : d->tracks) {
    EXPECT_TRUE(t.target == scene::TrackTarget::Translation || t.target == scene::TrackTarget::Rotation) << t.origin;
    EXPECT_EQ(t.ticks.size(), 2u) << t.origin;
  }
  EXPECT_EQ(d->animationRange.Start(), 0);
  EXPECT_EQ(d->animationRange.End(), 24 * kTicksPerFrame);
}

std::string Setting(const char* name, int value) {
  return std::string("\t\tP: \"") + name + "\", \"int\", \"Integer\", \"\"," + std::to_string(value) + "\n";
}

std::string Axes(int up, int upSign, int front, int frontSign, int coord, int coordSign, double unit) {
  return Setting("UpAxis", up) + Setting("UpAxisSign", upSign) + Setting("FrontAxis", front) +
         Setting("FrontAxisSign", frontSign) + Setting("CoordAxis", coord) + Setting("CoordAxisSign", coordSign) +
         "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\"," + std::to_string(unit) + "\n";
}

struct AxisCase {
  const char* name;
  std::string settings;
  Point3 position, view, up;  ///< of a camera at (1, 2, 3) looking along its node's +X, +Y up
};

class StatedAxes : public ::testing::TestWithParam<AxisCase> {};

TEST_P(StatedAxes, TurnTheFileIntoTheHostWorld) {
  auto d = ReadBytesAs(Bytes(AsciiFbx(GetParam().settings)), assimp::FileKind::Fbx);
  ASSERT_TRUE(d.ok()) << d.error();
  auto built = Build(*d);
  runtime::Node* cam = CameraNode(*built, "Cam");
  ASSERT_NE(cam, nullptr);
  const Pose pose = PoseAt(*cam, 0);
  ExpectNear(pose.position, GetParam().position, "position");
  ExpectNear(pose.view, GetParam().view, "view");
  ExpectNear(pose.up, GetParam().up, "up");
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatedAxes,
    ::testing::Values(
        AxisCase{"FbxDefaultsYUpCentimetres", "", P(0.01f, -0.03f, 0.02f), P(1, 0, 0), P(0, 0, 1)},
        AxisCase{"YUpFrontPlusZCentimetres", Axes(1, 1, 2, 1, 0, 1, 1), P(0.01f, -0.03f, 0.02f), P(1, 0, 0), P(0, 0, 1)},
        AxisCase{"ZUpFrontMinusYMetres", Axes(2, 1, 1, -1, 0, 1, 100), P(1, 2, 3), P(1, 0, 0), P(0, 1, 0)},
        AxisCase{"ZUpFrontPlusYRightMinusX", Axes(2, 1, 1, 1, 0, -1, 100), P(-1, -2, 3), P(-1, 0, 0), P(0, -1, 0)},
        AxisCase{"XUpRightMinusYInches", Axes(0, 1, 2, 1, 1, -1, 2.54), P(-0.0508f, -0.0762f, 0.0254f), P(0, 0, 1), P(-1, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatedAxes, ALeftHandedFrameIsRefused) {
  auto d = ReadBytesAs(Bytes(AsciiFbx(Axes(1, 1, 2, -1, 0, 1, 1))), assimp::FileKind::Fbx);
  ASSERT_FALSE(d.ok());
  EXPECT_NE(d.error().message.find("(up +Y, front -Z, right +X) are not three axes of a right-handed frame"),
            std::string::npos)
      << d.error();
}

// A unit of 0 would put every node at the origin and a negative one mirror the flight.
TEST(StatedAxes, AUnitOfZeroOrBelowIsRefused) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "'test.fbx' could not be read: FBX: The UnitScaleFactor must be non-zero"},  // assimp's own
      {-1.0, "test.fbx: UnitScaleFactor -1.000000 is not a length"},
  };
  for (const auto& [unit, message] : cases) {
    auto d = ReadBytesAs(Bytes(AsciiFbx(Axes(1, 1, 2, 1, 0, 1, unit))), assimp::FileKind::Fbx);
    ASSERT_FALSE(d.ok()) << unit;
    EXPECT_EQ(d.error().What(), message);
  }
}

/// The camera's x translation keyed 0 and 100 at frames 10 and 34, in a take of the given span.
std::string KeyedFromFrame10(const std::string& span) {
  const std::string objects = R"(	AnimationStack: 3000, "AnimStack::Take", "" {
		Properties70:  {
)" + span + R"(		}
	}
	AnimationLayer: 3001, "AnimLayer::Base", "" {
	}
	AnimationCurveNode: 3002, "AnimCurveNode::T", "" {
		Properties70:  {
			P: "d|X", "Number", "", "A",0
			P: "d|Y", "Number", "", "A",2
			P: "d|Z", "Number", "", "A",3
		}
	}
	AnimationCurve: 3003, "AnimCurve::", "" {
		Default: 0
		KeyVer: 4009
		KeyTime: *2 {
			a: )" + std::to_string(10 * kFbxFrame) + "," + std::to_string(34 * kFbxFrame) + R"(
		}
		KeyValueFloat: *2 {
			a: 0,100
		}
		KeyAttrFlags: *1 {
			a: 260
		}
		KeyAttrDataFloat: *4 {
			a: 0,0,0,0
		}
		KeyAttrRefCount: *1 {
			a: 2
		}
	}
)";
  const std::string connections = R"(	C: "OO",3001,3000
	C: "OO",3002,3001
	C: "OP",3002,2000, "Lcl Translation"
	C: "OP",3003,3002, "d|X"
)";
  return AsciiFbx("\t\tP: \"TimeMode\", \"enum\", \"\", \"\",11\n", objects, connections);
}

std::string Span(long long start, long long stop) {
  return "\t\t\tP: \"LocalStart\", \"KTime\", \"Time\", \"\"," + std::to_string(start) + "\n" +
         "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\"," + std::to_string(stop) + "\n";
}

struct StartCase {
  const char* name;
  std::string span;
  int firstFrame;      ///< where the key at frame 10 lands
  bool warned;         ///< that the first frame is not known
};

class TakeStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(TakeStart, KeysKeepTheirFramesWhereTheFileStatesTheTakesSpan) {
  auto d = ReadBytesAs(Bytes(KeyedFromFrame10(GetParam().span)), assimp::FileKind::Fbx);
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d->framesPerSecond, 24);
  // assimp also gives the rotation and scale, which the file does not animate, keys at the same times.
  ASSERT_EQ(d->tracks.size(), 3u);
  for (const scene::Track& t : d->tracks) {
    EXPECT_EQ(t.ticks.front(), GetParam().firstFrame * kTicksPerFrame) << t.origin;
    EXPECT_EQ(t.ticks.back(), (GetParam().firstFrame + 24) * kTicksPerFrame) << t.origin;
  }
  EXPECT_EQ(d->animationRange.Start(), GetParam().firstFrame * kTicksPerFrame);
  bool warned = false;
  for (const std::string& w : d->warnings) warned = warned || w.find("first key is taken as frame 0") != std::string::npos;
  EXPECT_EQ(warned, GetParam().warned) << ::testing::PrintToString(d->warnings);
}

INSTANTIATE_TEST_SUITE_P(Table, TakeStart,
                         ::testing::Values(StartCase{"StartAtTheFirstKey", Span(10 * kFbxFrame, 34 * kFbxFrame), 10, false},
                                           StartCase{"StartBeforeTheFirstKey", Span(5 * kFbxFrame, 40 * kFbxFrame), 10, false},
                                           StartCase{"StartAtZero", Span(0, 40 * kFbxFrame), 10, false},
                                           StartCase{"NoSpan", "", 0, true},
                                           StartCase{"EmptySpan", Span(0, 0), 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Blender's default FBX export writes every action onto every object, a take per pair; merging
// them would play one camera's action on another. Each take runs from frame 0 to 23 in the file
// (LocalStop only), whatever frames the action had in Blender.
// Blender's default export: a take per object and action, each written from frame 0. Each camera
// plays its own action from Blender's first frame, and one warning says both were assumed.
TEST(Takes, OnePerObjectAndActionPlayEachObjectsOwnAction) {
  auto d = ReadFixture("all-actions.fbx");
  ASSERT_TRUE(d.ok()) << d.error();
  auto built = Build(*d);
  runtime::Node* a = CameraNode(*built, "CamA");
  runtime::Node* b = CameraNode(*built, "CamB");
  ASSERT_TRUE(a && b);
  ExpectNear(PoseAt(*a, 24 * kTicksPerFrame).position, P(10, 0, 0), "CamA");
  ExpectNear(PoseAt(*b, 24 * kTicksPerFrame).position, P(0, 10, 0), "CamB");
  std::vector<std::string> said;
  for (const std::string& w : d->warnings) {
    if (w.find("take for every action") != std::string::npos) said.push_back(w);
  }
  ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(d->warnings);
  EXPECT_NE(said[0].find("each plays the action named after it ('CamA|CamAAction', 'CamB|CamBAction')"), std::string::npos)
      << said[0];
}

// The same file with CamA's action renamed CamZAction (ambiguous-takes.fbx): no take is CamA's
// own, so the choice is the user's.
TEST(Takes, WithoutAnObjectsOwnActionTheChoiceIsAsked) {
  auto d = ReadFixture("ambiguous-takes.fbx");
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().message,
            "node 'CamA' is moved by the takes 'CamA|CamZAction', 'CamA|CamBAction' and the file does not say which one "
            "it plays; name one take per object with --animation (for example --animation 'CamA|CamZAction'), or "
            "export with All Actions off");
}

TEST(Takes, NamedTakesCombineWhenTheyMoveDifferentNodesOnly) {
  formats::ReadOptions options;
  options.animations = {"CamA|CamBAction", "CamB|CamAAction"};
  auto d = ReadFixture("all-actions.fbx", options);
  ASSERT_TRUE(d.ok()) << d.error();
  auto built = Build(*d);
  ExpectNear(PoseAt(*CameraNode(*built, "CamA"), 24 * kTicksPerFrame).position, P(0, 10, 0), "CamA");
  ExpectNear(PoseAt(*CameraNode(*built, "CamB"), 24 * kTicksPerFrame).position, P(10, 0, 0), "CamB");

  options.animations = {"CamA|CamBAction", "CamA|CamAAction"};
  auto clash = ReadFixture("all-actions.fbx", options);
  ASSERT_FALSE(clash.ok());
  EXPECT_EQ(clash.error().message,
            "animation 'CamA|CamBAction' and animation 'CamA|CamAAction' both animate node 'CamA'; choose one animation "
            "with --animation (the file has 'CamA|CamAAction', 'CamA|CamBAction', 'CamB|CamAAction', 'CamB|CamBAction')");
}

struct ChoiceCase {
  const char* animation;
  Point3 camA, camB;  ///< at frame 24, the last: Blender keyed frames 1 to 24, the takes hold 0 to 23
};

class TakeChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(TakeChoice, AppliesOnlyTheChosenTake) {
  formats::ReadOptions options;
  options.animations = {GetParam().animation};
  auto d = ReadFixture("all-actions.fbx", options);
  ASSERT_TRUE(d.ok()) << d.error();
  auto built = Build(*d);
  runtime::Node* a = CameraNode(*built, "CamA");
  runtime::Node* b = CameraNode(*built, "CamB");
  ASSERT_TRUE(a && b);
  ExpectNear(PoseAt(*a, 24 * kTicksPerFrame).position, GetParam().camA, "CamA");
  ExpectNear(PoseAt(*b, 24 * kTicksPerFrame).position, GetParam().camB, "CamB");
  ExpectNear(PoseAt(*a, kTicksPerFrame).position, P(0, 0, 0), "CamA at frame 1");
}

INSTANTIATE_TEST_SUITE_P(ByNameOrIndex, TakeChoice,
                         ::testing::Values(ChoiceCase{"CamA|CamAAction", P(10, 0, 0), P(0, 0, 0)},
                                           ChoiceCase{"CamA|CamBAction", P(0, 10, 0), P(0, 0, 0)},
                                           ChoiceCase{"3", P(0, 0, 0), P(0, 10, 0)}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& i) { return testsupport::TestName(i.param.animation); });

TEST(Takes, AnUnknownTakeIsAnErrorListingTheTakes) {
  formats::ReadOptions options;
  options.animations = {"Nope"};
  auto d = ReadFixture("all-actions.fbx", options);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().message, "no animation 'Nope' in the file; it has 'CamA|CamAAction', 'CamA|CamBAction', "
                               "'CamB|CamAAction', 'CamB|CamBAction'");
}

TEST(FrameRate, ARequestedRateReplacesTheFilesAndMustBeOneTheHostKeeps) {
  formats::ReadOptions options;
  options.framesPerSecond = 30;
  auto d = ReadFixture("scene.fbx", options);
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d->framesPerSecond, 30);
  // Frame 1 of the file, 1/24 s, at 30 fps: tick 200, not on a frame.
  EXPECT_EQ(d->tracks.front().ticks.front(), 200);
  options.framesPerSecond = 7;
  auto refused = ReadFixture("scene.fbx", options);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("7 frames per second is not a rate the host keeps"), std::string::npos);
}

} // namespace
} // namespace assimptest
