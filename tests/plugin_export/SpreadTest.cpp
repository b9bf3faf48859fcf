// Long walks, which the module spreads over the threads the runtime lends: the script must be the
// one a one-thread walk writes, byte for byte, in every dialect and across chunk boundaries; a
// host call that throws part way, or a write that fails, must end the export as it does without
// threads.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/SpreadPath.h"
#include "runtime/scene/Camera.h"
#include "runtime/scene/SampledControllers.h"
#include "runtime/scene/WorkerPool.h"
#include "tests/plugin_export/ExportHarness.h"

namespace exporttest {
namespace {

constexpr int kTicksPerFrame = 160;
/// Three chunks of the spread and part of a fourth.
constexpr int kChunk = static_cast<int>(kSpreadChunkFrames);
constexpr int kLastFrame = 3 * kChunk + 1234;

/// A position track that follows x = t and throws once asked for a time at or after throwAt.
class ThrowingPosition final : public runtime::PositionController {
public:
  explicit ThrowingPosition(TimeValue throwAt) : throwAt(throwAt) {}
  Class_ID GetClassId() override { return Class_ID(0x7e57, 1); }
  Point3 Evaluate(TimeValue t) override {
    if (t >= throwAt) throw std::runtime_error("host fault");
    return Point3(static_cast<float>(t), 0.0f, 0.0f);
  }
  void SetValue(TimeValue, const Point3&, bool) override {}

private:
  TimeValue throwAt;
};

template <class Controller, class Value>
Controller* KeyedTrack(int keys, Value (*valueAt)(int frame)) {
  std::vector<TimeValue> times;
  std::vector<Value> values;
  for (int k = 0; k < keys; ++k) {
    const int frame = k * kLastFrame / (keys - 1);
    times.push_back(frame * kTicksPerFrame);
    values.push_back(valueAt(frame));
  }
  auto* track = new Controller(runtime::Interpolation::Linear);
  EXPECT_TRUE(track->SetKeys(times, values).ok());
  return track;
}

struct SpreadCase {
  const char* name;
  DialogChoices choices;
};

void PrintTo(const SpreadCase& c, std::ostream* out) { *out << c.name; }

class SpreadTest : public ExportTest, public ::testing::WithParamInterface<SpreadCase> {
protected:
  /// A camera on a turning rig: position, rotation and field of view keyed, every value a new
  /// one from frame to frame, with signs and digit counts that change along the way.
  void AddFlight() {
    runtime::Node* rig = scene.CreateNode(nullptr, "Rig");
    rig->Transform()->SetRotationController(KeyedTrack<runtime::SampledRotationController, Quat>(
        9, [](int frame) { return Quat(AngAxis(Point3(0.0f, 0.0f, 1.0f), 0.001f * static_cast<float>(frame))); }));
    runtime::Node* node = scene.CreateNode(rig, "Flight");
    auto* camera = new runtime::Camera(&scene);
    node->AttachObject(camera);
    node->Transform()->SetPositionController(KeyedTrack<runtime::SampledPositionController, Point3>(
        7, [](int frame) { return Point3(std::sin(frame * 0.01f) * 90000.0f, frame * -0.5f, 12.5f); }));
    node->Transform()->SetRotationController(KeyedTrack<runtime::SampledRotationController, Quat>(
        5, [](int frame) { return Quat(AngAxis(Point3(1.0f, 0.0f, 0.0f), 0.0003f * static_cast<float>(frame))); }));
    camera->SetFovController(KeyedTrack<runtime::SampledController<float, CTRL_FLOAT_CLASS_ID>, float>(
        4, [](int frame) { return 0.3f + 0.0001f * static_cast<float>(frame); }));
  }

  std::string ExportWith(bool threadsLent) {
    scene.Faults().noConcurrentSampling = !threadsLent;
    const std::string file = PathOf(threadsLent ? "spread.scr" : "one-thread.scr");
    const ExportOutcome outcome = Export(file, GetParam().choices);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_TRUE(outcome.boxes.empty());
    return ReadFile(file).value_or("");
  }
};

TEST_P(SpreadTest, SpreadWalkWritesTheOneThreadBytes) {
  if (runtime::WorkerPool::Shared().Threads() < 2) GTEST_SKIP() << "one processor: nothing is spread";
  ASSERT_TRUE(scene.SetAnimRange(Interval(0, kLastFrame * kTicksPerFrame)).ok());
  AddFlight();
  const std::string oneThread = ExportWith(false);
  ASSERT_GT(oneThread.size(), 100000u);
  const std::string spread = ExportWith(true);
  ASSERT_EQ(spread.size(), oneThread.size());
  EXPECT_TRUE(spread == oneThread) << "the spread walk wrote other bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, SpreadTest,
    ::testing::Values(SpreadCase{"Version4Keys", {}}, SpreadCase{"ClassicKeys", {.writeVersion4 = false}},
                      SpreadCase{"ClassicRangeWithoutFocalLength",
                                 {.startFrame = 3, .endFrame = kLastFrame - 2, .includeFocalLength = false,
                                  .writeVersion4 = false}}),
    [](const ::testing::TestParamInfo<SpreadCase>& info) { return std::string(info.param.name); });

TEST_F(ExportTest, HostFaultPartWayThroughASpreadWalkFailsAndKeepsTheOldFile) {
  const std::string file = PathOf("flight.scr");
  testsupport::WriteFile(file, "old script");
  ASSERT_TRUE(scene.SetAnimRange(Interval(0, kLastFrame * kTicksPerFrame)).ok());
  runtime::Node* node = AddCamera("Camera01");
  // In the third chunk: the chunks before it may be written by then, and the ones after it
  // sampled.
  ASSERT_EQ(node->Transform()->SetPositionController(new ThrowingPosition(2 * kChunk * kTicksPerFrame + 77)), 1);
  for (const bool version4 : {true, false}) {
    SCOPED_TRACE(version4 ? "4.0" : "classic");
    const ExportOutcome outcome = Export(file, DialogChoices{.useCameraKeys = false, .startFrame = 0,
                                                             .endFrame = kLastFrame, .writeVersion4 = version4});
    EXPECT_EQ(outcome.result, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(ReadFile(file).value_or(""), "old script");
  }
}

} // namespace
} // namespace exporttest
