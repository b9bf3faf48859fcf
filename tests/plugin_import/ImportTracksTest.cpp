// The imported camera's tracks: keys per record, the sub-controllers that receive them, what the
// runtime evaluates from them, and the host failures that make the import give up.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/CameraSampling.h"
#include "runtime/scene/TcbControllers.h"
#include "tests/plugin_import/ImportHarness.h"

namespace importtest {
namespace {

constexpr float kFov = 0.87266463f; // 50 x 0.017453292 in single precision

/// A keyed controller of the TCB kind whose class identifier differs from the host's TCB class
/// in its second part only, as another plug-in's controller might.
template <class Base, ULONG ClassA, ULONG ClassB>
class OddController final : public Base {
public:
  OddController() : Base(typename Base::ValueType{}) {}
  Class_ID GetClassId() override { return {ClassA, ClassB}; }
  typename Base::ValueType Evaluate(TimeValue) override { return this->Constant(); }
  void SetValue(TimeValue, const typename Base::ValueType&, bool) override {}
};
using OddPosition = OddController<runtime::TcbController<Point3, CTRL_POSITION_CLASS_ID, Point3>, 0x442312, 1>;
using OddRotation = OddController<runtime::TcbController<Quat, CTRL_ROTATION_CLASS_ID, AngAxis>, 0x442313, 1>;

int KeyCount(Controller* c) {
  KeyInterface* keys = c == nullptr ? nullptr : c->GetKeyInterface();
  return keys == nullptr ? -1 : keys->GetNumKeys();
}

TcbKey KeyOf(Controller* c, int i) {
  TcbKey key;
  key.time = -1;
  c->GetKeyInterface()->GetKey(i, &key);
  return key;
}

/// The angle between two directions, from the chord of their unit vectors in double: well
/// conditioned near 0, unlike an arc cosine of single-precision components.
double Angle(const Point3& a, const Point3& b) {
  const double la = Length(a), lb = Length(b);
  const double dx = a.x / la - b.x / lb, dy = a.y / la - b.y / lb, dz = a.z / la - b.z / lb;
  return 2.0 * std::asin(std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0);
}

class FlightImportTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    records = ExpectedRecords(Fixture("flight.scr"));
    ASSERT_EQ(records.size(), 7u);
    ASSERT_EQ(Import(Fixture("flight.scr")).result, 1);
    ASSERT_EQ(Nodes().size(), 1u);
    node = Nodes()[0];
    camera = CameraOf(node);
    ASSERT_NE(camera, nullptr);
  }

  std::vector<CameraKeyRecord> records;
  runtime::Node* node = nullptr;
  runtime::Camera* camera = nullptr;
};

TEST_F(FlightImportTest, EveryTrackHasOneZeroTcbKeyPerRecordAtItsFrame) {
  Controller* tracks[] = {node->Transform()->GetPositionController(), node->Transform()->GetRotationController(),
                          camera->FovTrack(), camera->TargetDistanceTrack()};
  const Class_ID classes[] = {TCB_POSITION_CLASS_ID, TCB_ROTATION_CLASS_ID, TCB_FLOAT_CLASS_ID, TCB_FLOAT_CLASS_ID};
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    ASSERT_NE(tracks[t], nullptr);
    EXPECT_EQ(tracks[t]->GetClassId(), classes[t]);
    ASSERT_EQ(KeyCount(tracks[t]), 7);
    for (int i = 0; i < 7; ++i) {
      const TcbKey key = KeyOf(tracks[t], i);
      EXPECT_EQ(key.time, i * scene.TicksPerFrame());
      EXPECT_EQ(key.flags, 0u);
      EXPECT_EQ(key.tension, 0.0f);
      EXPECT_EQ(key.continuity, 0.0f);
      EXPECT_EQ(key.bias, 0.0f);
      EXPECT_EQ(key.easeIn, 0.0f);
      EXPECT_EQ(key.easeOut, 0.0f);
    }
  }
  EXPECT_EQ(sceneHost.CreateInstanceCount(), 4);
  EXPECT_TRUE(camera->Enabled());
}

TEST_F(FlightImportTest, KeyValuesFollowTheRecords) {
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(KeyOf(node->Transform()->GetPositionController(), i).point, records[i].position);
    EXPECT_EQ(KeyOf(camera->FovTrack(), i).value, kFov);
    EXPECT_NEAR(KeyOf(camera->TargetDistanceTrack(), i).value, 160.0f, 1e-3f);
  }
  // Records 2 and 3 are the same line: no turn between them.
  EXPECT_EQ(KeyOf(node->Transform()->GetRotationController(), 3).rotation.angle, 0.0f);
  EXPECT_EQ(camera->GetFov(0), kFov);
  EXPECT_EQ(camera->GetTargetDistance(0), KeyOf(camera->TargetDistanceTrack(), 0).value);
}

TEST_F(FlightImportTest, EvaluatedCameraLooksAlongEachRecordWithItsUp) {
  // The camera looks along its local -Z with its local +Y up; the accumulated relative rotation
  // keys alone give its orientation at every key.
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const Matrix3 world = node->GetWorldTransform(i * scene.TicksPerFrame());
    EXPECT_LT(Angle(CameraViewAxis(world), ViewDirection(records[i])), 1e-4);
    EXPECT_LT(Angle(CameraUpAxis(world), UpDirection(records[i])), 1e-4);
    EXPECT_LT(Length(world.GetTrans() - records[i].position), 1e-4f);
    EXPECT_EQ(camera->GetFov(i * scene.TicksPerFrame()), kFov);
  }
}

/// Long scripts whose rotation keys are mostly small turns: each key must start from the
/// orientation the keys before it reach, or turns below the orientation's tolerance (about 0.081
/// degrees) are lost and the camera drifts from the script over the flight.
class LongFlightTest : public ImportTest {
protected:
  /// A script of lines data lines, line i from angles(i) (bank, heading, pitch) at a fixed
  /// position, written with the exporter's layout.
  template <class Angles>
  std::string WriteFlight(const std::string& name, int lines, Angles angles) {
    return WriteLines(name, lines, [&](int i) {
      const auto [bank, heading, pitch] = angles(i);
      return std::array<double, 6>{10.0, -20.0, 100.0, bank, heading, pitch};
    });
  }
  /// A script of lines data lines, line i of the six fields fields(i).
  template <class Fields>
  std::string WriteLines(const std::string& name, int lines, Fields fields) {
    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return path;
    std::fputs("Vista Script File\n", file);
    for (int i = 0; i < lines; ++i) {
      const std::array<double, 6> f = fields(i);
      std::fprintf(file, "%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf\n", f[0], f[1], f[2], f[3], f[4], f[5]);
    }
    std::fclose(file);
    return path;
  }

  /// Imports path and gives the worst angle in degrees between the evaluated camera's view and
  /// up directions and the records' over every key.
  double WorstDeviation(const std::string& path) {
    const std::vector<CameraKeyRecord> records = ExpectedRecords(path);
    EXPECT_EQ(Import(path).result, 1);
    if (Nodes().size() != 1u) return 180.0;
    runtime::Node* imported = Nodes()[0];
    double worst = 0.0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const Matrix3 world = imported->GetWorldTransform(static_cast<TimeValue>(i) * scene.TicksPerFrame());
      worst = std::max({worst, Angle(CameraViewAxis(world), ViewDirection(records[i])),
                        Angle(CameraUpAxis(world), UpDirection(records[i]))});
    }
    return worst * 180.0 / 3.14159265358979;
  }
};

TEST_F(LongFlightTest, SteepPanTurningAHundredthOfADegreeALineKeepsTheView) {
  // Looking 1.2 degrees off straight down, each line's heading step of 0.01 turns the view by
  // about 0.012 degrees (and the up direction by 0.57).
  const std::string path =
      WriteFlight("pan.scr", 25'000, [](int i) { return std::tuple{0.0, 0.01 * i, 1.55}; });
  EXPECT_LT(WorstDeviation(path), 0.75);
}

TEST_F(LongFlightTest, VariedFlightKeepsViewAndUp) {
  // Banking and turning while the pitch swings between nearly straight down and nearly straight
  // up: near the ends of the swing the heading's steps turn the view by less than the tolerance.
  const std::string path = WriteFlight("varied.scr", 30'000, [](int i) {
    const double s = i * 0.003;
    return std::tuple{0.3 * std::sin(7.0 * s), std::fmod(s, 6.28) - 3.14, 1.5 * std::cos(5.0 * s)};
  });
  EXPECT_LT(WorstDeviation(path), 0.75);
}

// Every line a fresh orientation far from the origin, and a flight of small turns cut now and then
// by a fresh orientation or a flip over the line of sight: where the up direction needs close to
// a half turn after the view step, the camera must still show each line's view and up.
TEST_F(LongFlightTest, CutsAndFlipsKeepEveryKeyOnItsLine) {
  struct Script {
    const char* name;
    int lines;
    double cutEvery; // 1: every line is a cut
  };
  for (const Script& script : {Script{"random.scr", 3000, 1.0}, Script{"cuts.scr", 20000, 50.0}}) {
    SCOPED_TRACE(script.name);
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> place(-9000.0, 9000.0), angle(-3.14159, 3.14159);
    std::uniform_real_distribution<double> step(-0.02, 0.02), unit(0.0, 1.0);
    std::array<double, 6> f{place(rng), place(rng), place(rng), angle(rng), angle(rng), angle(rng)};
    const std::string path = WriteLines(script.name, script.lines, [&](int) {
      const double draw = unit(rng);
      if (draw < 1.0 / script.cutEvery) {
        f = {place(rng), place(rng), place(rng), angle(rng), angle(rng), angle(rng)};
      } else if (draw < 2.0 / script.cutEvery) {
        f[3] += 3.14159;
      } else {
        for (int i = 3; i < 6; ++i) f[i] += step(rng);
      }
      return f;
    });
    EXPECT_LT(WorstDeviation(path), 0.1);
    for (runtime::Node* n : Nodes()) n->DeleteThis(); // the next import starts from an empty scene
  }
}

/// Prepares the node that the import makes with keyed sub-controllers of the test's choice.
class SubControllerTest : public ImportTest {
protected:
  void InstallOnEveryNode(std::function<Controller*()> position, std::function<Controller*()> rotation) {
    importContext.prepare = [=, this](runtime::Node& made) {
      ASSERT_EQ(made.Transform()->SetPositionController(installedPosition = position()), 1);
      ASSERT_EQ(made.Transform()->SetRotationController(installedRotation = rotation()), 1);
      if (refuseAfterInstalling) scene.Faults().refuseSubControllers = true;
    };
  }
  runtime::Node* Imported() {
    const std::vector<runtime::Node*> nodes = Nodes();
    return nodes.size() == 1 ? nodes[0] : nullptr;
  }
  /// Expects the controllers installed on the node to hold the flight's seven keys each.
  void ExpectInstalledControllersHoldTheKeys() {
    EXPECT_EQ(KeyCount(installedPosition), 7);
    EXPECT_EQ(KeyCount(installedRotation), 7);
  }
  /// Expects the imported node still to have the installed controllers, with the keys in them.
  void ExpectInstalledControllersKeptWithTheKeys() {
    EXPECT_EQ(Imported()->Transform()->GetPositionController(), installedPosition);
    EXPECT_EQ(Imported()->Transform()->GetRotationController(), installedRotation);
    ExpectInstalledControllersHoldTheKeys();
  }

  Controller* installedPosition = nullptr;
  Controller* installedRotation = nullptr;
  bool refuseAfterInstalling = false;
};

TEST_F(SubControllerTest, RightClassIsKeptWithoutAskingForAnother) {
  InstallOnEveryNode([] { return new runtime::TcbPositionController(); },
                     [] { return new runtime::TcbRotationController(); });
  ASSERT_EQ(Import(Fixture("flight.scr")).result, 1);
  ASSERT_NE(Imported(), nullptr);
  ExpectInstalledControllersKeptWithTheKeys();
  EXPECT_EQ(sceneHost.CreateInstanceCount(), 2); // the two float tracks only
}

TEST_F(SubControllerTest, ClassDifferingInItsSecondPartIsReplaced) {
  InstallOnEveryNode([] { return new OddPosition(); }, [] { return new OddRotation(); });
  ASSERT_EQ(Import(Fixture("flight.scr")).result, 1);
  ASSERT_NE(Imported(), nullptr);
  Controller* position = Imported()->Transform()->GetPositionController();
  Controller* rotation = Imported()->Transform()->GetRotationController();
  EXPECT_EQ(position->GetClassId(), TCB_POSITION_CLASS_ID);
  EXPECT_EQ(rotation->GetClassId(), TCB_ROTATION_CLASS_ID);
  EXPECT_EQ(KeyCount(position), 7);
  EXPECT_EQ(KeyCount(rotation), 7);
  EXPECT_EQ(sceneHost.CreateInstanceCount(), 4);
}

TEST_F(SubControllerTest, RefusedReplacementIsDiscardedAndTheOldControllerTakesTheKeys) {
  // The refused replacements must be discarded: a leak shows under AddressSanitizer.
  refuseAfterInstalling = true;
  InstallOnEveryNode([] { return new OddPosition(); }, [] { return new OddRotation(); });
  ASSERT_EQ(Import(Fixture("flight.scr")).result, 1);
  ASSERT_NE(Imported(), nullptr);
  ExpectInstalledControllersKeptWithTheKeys();
  EXPECT_EQ(sceneHost.CreateInstanceCount(), 4);
}

TEST_F(SubControllerTest, WithoutAReplacementTheNodesOwnControllerTakesTheKeys) {
  scene.Faults().nullInstanceClasses = {TCB_POSITION_CLASS_ID, TCB_ROTATION_CLASS_ID};
  InstallOnEveryNode([] { return new OddPosition(); }, [] { return new OddRotation(); });
  ASSERT_EQ(Import(Fixture("flight.scr")).result, 1);
  ASSERT_NE(Imported(), nullptr);
  ExpectInstalledControllersHoldTheKeys();
}

struct FaultCase {
  const char* label;
  std::function<void(runtime::SceneFaults&)> set;
};

class HostFaultTest : public ImportTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HostFaultTest, ImportFailsQuietlyAndLeavesNothingBehind) {
  GetParam().set(scene.Faults());
  scene.AnimateOn();
  const ImportOutcome outcome = Import(Fixture("flight.scr"));
  EXPECT_EQ(outcome.result, 0);
  EXPECT_TRUE(outcome.boxes.empty());
  EXPECT_TRUE(Nodes().empty());
  EXPECT_EQ(outcome.numericLocale, kUserNumericLocale);
  EXPECT_TRUE(scene.IsAnimating());
  EXPECT_EQ(scene.SuspendDepth(), 0);
  EXPECT_EQ(sceneHost.Import().RedrawCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostFaultTest,
    ::testing::Values(FaultCase{"NoCamera", [](runtime::SceneFaults& f) { f.nullCreateCamera = true; }},
                      FaultCase{"NoNode", [](runtime::SceneFaults& f) { f.nullCreateNode = true; }},
                      FaultCase{"NoKeyInterface", [](runtime::SceneFaults& f) { f.noKeyInterface = true; }},
                      FaultCase{"NoPositionController",
                                [](runtime::SceneFaults& f) { f.noPositionController = true; }},
                      FaultCase{"NoRotationController",
                                [](runtime::SceneFaults& f) { f.noRotationController = true; }},
                      FaultCase{"NoPositionReplacementAndNoKeysOnTheOwn",
                                [](runtime::SceneFaults& f) { f.nullInstanceClasses = {TCB_POSITION_CLASS_ID}; }},
                      FaultCase{"NoFloatController",
                                [](runtime::SceneFaults& f) { f.nullInstanceClasses = {TCB_FLOAT_CLASS_ID}; }}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace importtest
