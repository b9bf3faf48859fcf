// Which frames an export samples and how it labels them, in key mode and in range mode. The
// cameras move along x at one unit per tick, so a sample's x tells its time.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "runtime/scene/Camera.h"
#include "runtime/scene/SampledControllers.h"
#include "tests/plugin_export/ExportHarness.h"

namespace exporttest {
namespace {

struct SamplingCase {
  const char* what;
  std::vector<std::pair<TimeValue, float>> keys;
  DialogChoices choices;
  std::vector<TimeValue> times;
  int firstLabel;
};

std::vector<TimeValue> Ticks(TimeValue first, TimeValue last, TimeValue step) {
  std::vector<TimeValue> ticks;
  for (TimeValue t = first; t <= last; t += step) ticks.push_back(t);
  return ticks;
}

TEST_F(ExportTest, SamplesAndLabelsFollowTheModeAt160TicksAFrame) {
  const DialogChoices keyMode{.writeVersion4 = false};
  const std::vector<std::pair<TimeValue, float>> wholeRange{{0, 0.0f}, {16000, 16000.0f}};
  const SamplingCase cases[] = {
      {"keys 1600 to 3200", {{1600, 1600.0f}, {3200, 3200.0f}}, keyMode, Ticks(1600, 3200, 160), 11},
      {"keys off frame boundaries", {{100, 100.0f}, {500, 500.0f}}, keyMode, {100, 260, 420}, 1},
      {"keys from before zero", {{-100, -100.0f}, {220, 220.0f}}, keyMode, {-100, 60, 220}, 1},
      {"frames 0 to 100", wholeRange, {.startFrame = 0, .endFrame = 100, .writeVersion4 = false},
       Ticks(0, 16000, 160), 0},
      {"one frame", wholeRange, {.startFrame = 40, .endFrame = 40, .writeVersion4 = false}, {6400}, 40},
      {"frames 7 to 9", wholeRange, {.startFrame = 7, .endFrame = 9, .writeVersion4 = false}, {1120, 1280, 1440}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runtime::Node* node = AddMovingCamera(c.what, c.keys);
    const std::string file = PathOf("sampled.scr");
    ASSERT_EQ(Export(file, c.choices).result, 1);
    const std::vector<ClassicSample> samples = ParseClassic(ReadFile(file).value_or(""));
    ASSERT_EQ(samples.size(), c.times.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      EXPECT_EQ(samples[i].label, c.firstLabel + static_cast<int>(i));
      EXPECT_NEAR(samples[i].x, c.times[i], 0.01) << "sample " << i;
    }
    node->DeleteThis();
  }
}

TEST_F(ExportTest, RangeModeStartsAtTheAnimationRangeInWholeFrames) {
  ASSERT_TRUE(scene.SetAnimRange(Interval(-100, 1600)).ok());
  AddMovingCamera("Camera01", {{-160, -160.0f}, {1600, 1600.0f}});
  const std::string file = PathOf("range.scr");
  ASSERT_EQ(Export(file, DialogChoices{.useCameraKeys = false, .writeVersion4 = false}).result, 1);
  const std::vector<ClassicSample> samples = ParseClassic(ReadFile(file).value_or(""));
  ASSERT_EQ(samples.size(), 11u); // -100 / 160 truncates to frame 0
  EXPECT_EQ(samples.front().label, 0);
  EXPECT_NEAR(samples.front().x, 0.0, 0.01);
  EXPECT_EQ(samples.back().label, 10);
}

// The key range is the union over the camera node's whole tree: its transform, its camera's
// tracks and its child nodes; tracks without keys do not widen it.
TEST_F(ExportTest, KeyRangeIsTheUnionOverTheNodesTree) {
  runtime::Node* node = AddMovingCamera("Camera01", {{1600, 1600.0f}, {2000, 2000.0f}});
  auto* fov = new runtime::SampledFloatController(runtime::Interpolation::Linear, 0.8f);
  const TimeValue fovTimes[] = {2880, 3200};
  const float fovValues[] = {0.8f, 0.9f};
  ASSERT_TRUE(fov->SetKeys(fovTimes, fovValues).ok());
  auto* camera = static_cast<runtime::Camera*>(node->Object());
  ASSERT_EQ(camera->SetFovController(fov), 1);
  ASSERT_EQ(camera->SetTargetDistanceController(new runtime::SampledFloatController()), 1);
  const std::string file = PathOf("union.scr");
  ASSERT_EQ(Export(file, DialogChoices{.writeVersion4 = false}).result, 1);
  std::vector<ClassicSample> samples = ParseClassic(ReadFile(file).value_or(""));
  ASSERT_EQ(samples.size(), 11u);
  EXPECT_EQ(samples.front().label, 11);
  EXPECT_EQ(samples.back().label, 21);

  runtime::Node* child = scene.CreateNode(node, "Child");
  auto* childTrack = new runtime::SampledPositionController();
  const TimeValue childTimes[] = {320, 4800};
  const Point3 childValues[] = {Point3(), Point3()};
  ASSERT_TRUE(childTrack->SetKeys(childTimes, childValues).ok());
  ASSERT_EQ(child->Transform()->SetPositionController(childTrack), 1);
  ASSERT_EQ(Export(file, DialogChoices{.writeVersion4 = false}).result, 1);
  samples = ParseClassic(ReadFile(file).value_or(""));
  ASSERT_EQ(samples.size(), 29u); // ticks 320 to 4800
  EXPECT_EQ(samples.front().label, 3);
}

struct ExtremeCase {
  const char* what;
  TimeValue first;
  TimeValue last;
  int firstLabel;
};

// At the ends of the tick range: an interval with only its start at the smallest tick is not
// empty, and a walk that ends within a frame of the largest tick still ends.
TEST_F(ExportTest, KeyRangesAtTheEndsOfTheTickRangeAreSampled) {
  ASSERT_TRUE(scene.SetFrameRate(1).ok()); // 4800 ticks a frame
  const ExtremeCase cases[] = {
      {"starting at the smallest tick", INT_MIN, INT_MIN + 9600, INT_MIN / 4800 + 1},
      {"ending at the largest tick", INT_MAX - 9700, INT_MAX, (INT_MAX - 9700) / 4800 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runtime::Node* node = AddMovingCamera(c.what, {{c.first, 0.0f}, {c.last, 1.0f}});
    const std::string file = PathOf("extreme.scr");
    ASSERT_EQ(Export(file, DialogChoices{.writeVersion4 = false}).result, 1);
    const std::vector<ClassicSample> samples = ParseClassic(ReadFile(file).value_or(""));
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples.front().label, c.firstLabel);
    node->DeleteThis();
  }
}

} // namespace
} // namespace exporttest
