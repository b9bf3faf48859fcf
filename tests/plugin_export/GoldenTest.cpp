// The bytes of whole scripts in both dialects, against files checked by hand. Set
// TOLVARIN_UPDATE_GOLDEN=1 to rewrite them after a deliberate change, then review the diff.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/scene/Camera.h"
#include "runtime/scene/SampledControllers.h"
#include "tests/plugin_export/ExportHarness.h"

namespace exporttest {
namespace {

void ExpectGolden(const std::string& produced, const char* name) {
  const std::string path = std::string(TOLVARIN_EXPORT_DATA) + "/" + name;
  if (std::getenv("TOLVARIN_UPDATE_GOLDEN") != nullptr) WriteFile(path, produced);
  EXPECT_EQ(produced, ReadFile(path).value_or("<missing " + path + ">")) << name;
}

class GoldenExport : public ExportTest {
protected:
  // A flight of three frames: from the pose of the format's example (looking along +Y from
  // (100, 250.5, -30), 45 degrees) to a turned, banked and zoomed pose at frame 2.
  void SetUp() override {
    ExportTest::SetUp();
    runtime::Node* node = AddCamera("Flight");
    auto* position = new runtime::SampledPositionController();
    const TimeValue times[] = {0, 320};
    const Point3 positions[] = {Point3(100.0f, 250.5f, -30.0f), Point3(130.0f, 280.0f, -10.0f)};
    ASSERT_TRUE(position->SetKeys(times, positions).ok());
    ASSERT_EQ(node->Transform()->SetPositionController(position), 1);

    auto* rotation = new runtime::SampledRotationController();
    Matrix3 turned = RotateXMatrix(1.5707964f);
    turned.RotateY(0.3f);
    turned.RotateZ(-0.6f);
    const Quat orientations[] = {Quat(RotateXMatrix(1.5707964f)), Quat(turned)};
    ASSERT_TRUE(rotation->SetKeys(times, orientations).ok());
    ASSERT_EQ(node->Transform()->SetRotationController(rotation), 1);

    auto* fov = new runtime::SampledFloatController();
    const float fovs[] = {0.785398163f, 1.2f};
    ASSERT_TRUE(fov->SetKeys(times, fovs).ok());
    ASSERT_EQ(static_cast<runtime::Camera*>(node->Object())->SetFovController(fov), 1);
  }

  std::string Run(DialogChoices choices) {
    choices.startFrame = 0;
    choices.endFrame = 2;
    const std::string file = PathOf("golden.scr");
    EXPECT_EQ(Export(file, choices).result, 1);
    return ReadFile(file).value_or("");
  }
};

TEST_F(GoldenExport, Version4IgnoresTheFocalLengthBox) {
  ExpectGolden(Run({.includeFocalLength = true}), "flight.v4.scr");
  ExpectGolden(Run({.includeFocalLength = false}), "flight.v4.scr");
}

TEST_F(GoldenExport, ClassicWithFocalLength) {
  ExpectGolden(Run({.includeFocalLength = true, .writeVersion4 = false}), "flight.classic.scr");
}

TEST_F(GoldenExport, ClassicWithoutFocalLength) {
  ExpectGolden(Run({.includeFocalLength = false, .writeVersion4 = false}), "flight.classic-nofocal.scr");
}

} // namespace
} // namespace exporttest
