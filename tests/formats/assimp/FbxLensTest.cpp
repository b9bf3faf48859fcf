// FBX cameras as their files state them: projection, horizontal angle, rate and range from the
// camera attribute, the file's property template and GlobalSettings, for the hand-written files
// of tests/data/formats/lens (one per aperture mode and gate fit) and files made by other tools.
// Each expected angle is worked out here from the file's numbers, never taken from the tool.
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "AssimpTestSupport.h"

namespace assimptest {
namespace {

constexpr double kInch = 25.4;

double Deg(double radians) { return radians * 180.0 / std::numbers::pi; }
/// The angle across of half-width w seen at distance d, in degrees.
double Across(double w, double d) { return Deg(2 * std::atan(w / d)); }

/// What a camera's line in `cameras` must show.
struct LensFile {
  const char* name;
  std::string path;     ///< the file
  const char* camera;
  bool perspective;
  double degreesAcross;  ///< to 0.005 degrees
  double aspect;
  scene::AngleSource source;
  scene::FrameRate rate;
  int firstFrame, lastFrame;  ///< the scene's range
};

void PrintTo(const LensFile& c, std::ostream* os) { *os << c.name; }

std::string Lens(const char* file) { return Fixture(std::string("lens/") + file).string(); }
std::string Real(const char* file) { return std::string(TOLVARIN_REAL_FORMATS) + "/" + file; }

class FbxLens : public ::testing::TestWithParam<LensFile> {};

TEST_P(FbxLens, IsWhatTheFileStates) {
  const LensFile& c = GetParam();
  auto d = ReadBytesAs(ReadBytes(c.path), assimp::FileKind::Fbx);
  ASSERT_TRUE(d.ok()) << d.error();
  const scene::CameraDescription* camera = nullptr;
  for (const scene::NodeDescription& n : d->nodes) {
    if (n.kind == scene::NodeKind::Camera && n.name == c.camera) camera = &d->cameras[static_cast<std::size_t>(n.camera)];
  }
  ASSERT_NE(camera, nullptr) << c.camera;
  EXPECT_EQ(camera->perspective, c.perspective);
  EXPECT_NEAR(Deg(camera->fov), c.degreesAcross, 0.005);
  EXPECT_NEAR(camera->aspect, c.aspect, 1e-6);
  EXPECT_EQ(camera->angleSource, c.source);
  EXPECT_EQ(d->framesPerSecond, c.rate);
  const int tpf = d->framesPerSecond.TicksPerFrame();
  EXPECT_EQ(d->animationRange.Start(), c.firstFrame * tpf);
  EXPECT_EQ(d->animationRange.End(), c.lastFrame * tpf);
}

using scene::AngleSource;
constexpr double kWide = 16.0 / 9.0;
// The lens files' film: 1.417 x 0.945 in = 35.9918 x 24.003 mm, a 35 mm lens.
const double kHalfWidth = 1.417 * kInch / 2, kHalfHeight = 0.945 * kInch / 2;

INSTANTIATE_TEST_SUITE_P(
    Files, FbxLens,
    ::testing::Values(
        // ApertureMode 0: FieldOfViewX 60 across. TimeMode 6: 30 fps; no keys, no span: frames 0 to 100.
        LensFile{"Both", Lens("aperture-both.fbx"), "Cam", true, 60.0, kWide, AngleSource::Stated, 30, 0, 100},
        // ApertureMode 1: FieldOfView 50 across. TimeMode 10: 25 fps, span frames 10 to 250.
        LensFile{"Horizontal", Lens("aperture-horizontal.fbx"), "Cam", true, 50.0, kWide, AngleSource::Stated, 25, 10, 250},
        // ApertureMode 2: FieldOfView 37.8492 up and down, 1200 x 800: 2 atan(tan(18.9246) * 1.5) = 54.4321.
        // TimeMode 9: NTSC, 29.97 fps.
        LensFile{"Vertical", Lens("aperture-vertical.fbx"), "Cam", true, 54.4321, 1.5, AngleSource::Stated,
                 {30000, 1001}, 0, 100},
        // ApertureMode 3, GateFit 2: 2 atan(17.9959 / 35) = 54.4216. TimeMode 14, CustomFrameRate 48.
        LensFile{"FocalLength", Lens("aperture-focal.fbx"), "Cam", true, Across(kHalfWidth, 35), kWide,
                 AngleSource::FromFocalLength, 48, 0, 100},
        // GateFit 0: the width across, 54.4216; span frames 1 to 200 at 24 fps.
        LensFile{"FitNone", Lens("gatefit-none.fbx"), "Cam", true, Across(kHalfWidth, 35), kWide,
                 AngleSource::FromFocalLength, 24, 1, 200},
        // GateFit 1: the height up and down, 2 atan(12.0015 / 35 * 16/9) = 62.7330 across.
        LensFile{"FitVertical", Lens("gatefit-vertical.fbx"), "Cam", true, Across(kHalfHeight * kWide, 35), kWide,
                 AngleSource::FromFocalLength, 24, 0, 100},
        LensFile{"FitHorizontal", Lens("gatefit-horizontal.fbx"), "Cam", true, Across(kHalfWidth, 35), kWide,
                 AngleSource::FromFocalLength, 24, 0, 100},
        // GateFit 3: the 1.4995 film is narrower than 16:9: its width spans the picture.
        LensFile{"FitFill", Lens("gatefit-fill.fbx"), "Cam", true, Across(kHalfWidth, 35), kWide,
                 AngleSource::FromFocalLength, 24, 0, 100},
        // GateFit 4: the whole film shows: its height spans the picture, 62.7330.
        LensFile{"FitOverscan", Lens("gatefit-overscan.fbx"), "Cam", true, Across(kHalfHeight * kWide, 35), kWide,
                 AngleSource::FromFocalLength, 24, 0, 100},
        LensFile{"FitStretch", Lens("gatefit-stretch.fbx"), "Cam", true, Across(kHalfWidth, 35), kWide,
                 AngleSource::FromFocalLength, 24, 0, 100},
        // OrthoZoom 2: 60 m across (UnitScaleFactor 100) at the 160 m target distance: 2 atan(30 / 160) = 21.2393.
        LensFile{"Orthographic", Lens("orthographic.fbx"), "Cam", false, Across(30, 160), kWide, AngleSource::Stated, 24,
                 0, 100},
        // The camera states nothing; its template: ApertureMode 1, FieldOfView 30, 400 x 300.
        LensFile{"Template", Lens("template-default.fbx"), "Cam", true, 30.0, 4.0 / 3.0, AngleSource::FileDefault, 24, 0,
                 100},
        // Blender 3.4 (make_takes.py): OrthoZoom 12, Blender's own view width in its metres, written
        // unscaled beside lengths in centimetres (UnitScaleFactor 1): 12 m across, GateFit 2, seen
        // from 160 m: 2 atan(6 / 160) = 4.2952. Blender's placeholder TimeSpan 0 to 1 s: frames 0 to 24.
        LensFile{"BlenderOrtho", Fixture("ortho.fbx").string(), "OrthoCam", false, Across(6, 160), kWide,
                 AngleSource::Stated, 24, 0, 24},
        // Blender 3.4: 50 mm on 36 mm fitted across: 2 atan(18 / 50) = 39.5978; 24 fps, no animation.
        LensFile{"BlenderStill", Fixture("still-24fps.fbx").string(), "StillCam", true, Across(18, 50), kWide,
                 AngleSource::FromFocalLength, 24, 0, 24},
        // Maya 2023: 35 mm on 1.41732 x 0.94488 in (36.0 x 24.0 mm), GateFit 3 (fill) in 960 x 540:
        // the film (1.5) is narrower than the picture, so its width spans it: 2 atan(18.0 / 35) = 54.4322.
        // TimeMode 11: 24 fps; TimeSpan 0 to 192442325000 = frames 0 to 100.
        LensFile{"MayaFill", Real("maya_camera_light_axes_y_up_7700_ascii.fbx"), "forwardCamera", true,
                 Across(1.41732 * kInch / 2, 35), kWide, AngleSource::FromFocalLength, 24, 0, 100},
        // Maya 2022 orthographic cameras, render 400 x (template) 200: OrthoZoom 1 (template) shows
        // 30 cm = 0.3 m along the 0.493 x 0.292 in film (aspect 1.6884), seen from 160 m. Fill and
        // horizontal: the film's width spans the 2:1 picture, 2 atan(0.15 / 160); vertical and
        // overscan: its height 0.3 / 1.6884 = 0.17769 m does, 0.35537 m across, 2 atan(0.17769 / 160).
        // TimeSpan frames 1 to 200 at 24 fps.
        LensFile{"MayaOrthoFill", Real("maya_ortho_camera_400x200_7700_ascii.fbx"), "Fill", false, Across(0.15, 160),
                 2.0, AngleSource::Stated, 24, 1, 200},
        LensFile{"MayaOrthoHorizontal", Real("maya_ortho_camera_400x200_7700_ascii.fbx"), "Horizontal", false,
                 Across(0.15, 160), 2.0, AngleSource::Stated, 24, 1, 200},
        LensFile{"MayaOrthoVertical", Real("maya_ortho_camera_400x200_7700_ascii.fbx"), "Vertical", false,
                 Across(0.15 * 0.292 / 0.493 * 2, 160), 2.0, AngleSource::Stated, 24, 1, 200},
        LensFile{"MayaOrthoOverscan", Real("maya_ortho_camera_400x200_7700_ascii.fbx"), "Overscan", false,
                 Across(0.15 * 0.292 / 0.493 * 2, 160), 2.0, AngleSource::Stated, 24, 1, 200},
        // Blender 2.79: 35 mm on a 32 x 18 mm film (1.259843 x 0.708661 in) fitted across
        // (GateFit 2), 1920 x 1080: 2 atan(16 / 35) = 49.1343. TimeMode 11 with CustomFrameRate 24;
        // TimeSpan 0 to 46186158000, frames 0 to 24.
        LensFile{"Blender279", Real("global_settings.fbx"), "Camera", true, Across(16, 35), kWide,
                 AngleSource::FromFocalLength, 24, 0, 24},
        LensFile{"Blender279Second", Real("global_settings.fbx"), "Camera.001", true, Across(16, 35), kWide,
                 AngleSource::FromFocalLength, 24, 0, 24}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace assimptest
