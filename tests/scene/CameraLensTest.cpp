// The host's lens from what a file states: stated angles, a focal length on a film under each
// gate fit, orthographic views, and what is assumed (and said) where the file is silent.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "scene/CameraLens.h"

namespace {

using scene::AngleSource;
using scene::GateFit;
using scene::LensStatement;
using scene::Projection;

double Rad(double degrees) { return degrees * std::numbers::pi / 180.0; }
double Deg(double radians) { return radians * 180.0 / std::numbers::pi; }

/// A 35 mm lens on a 36 x 24 mm film (aspect 1.5) under the given fit, in a picture of `aspect`.
LensStatement Film(GateFit fit, double aspect, double squeeze = 1.0) {
  LensStatement s;
  s.focalLength = 35.0;
  s.filmWidth = 36.0;
  s.filmHeight = 24.0;
  s.filmSqueeze = squeeze;
  s.gateFit = fit;
  s.aspect = aspect;
  return s;
}

LensStatement Angles(std::optional<double> h, std::optional<double> v, std::optional<double> aspect) {
  LensStatement s;
  if (h) s.horizontalFov = Rad(*h);
  if (v) s.verticalFov = Rad(*v);
  s.aspect = aspect;
  return s;
}

LensStatement Ortho(std::optional<double> width, std::optional<double> height, std::optional<double> aspect) {
  LensStatement s;
  s.projection = Projection::Orthographic;
  s.orthoWidth = width;
  s.orthoHeight = height;
  s.aspect = aspect;
  return s;
}

/// 320 units along a 36 x 24 mm film, in a 2:1 picture.
LensStatement OrthoOnFilm(GateFit fit) {
  LensStatement s = Ortho(320.0, std::nullopt, 2.0);
  s.filmWidth = 36.0;
  s.filmHeight = 24.0;
  s.gateFit = fit;
  return s;
}

LensStatement Focal(double focal) {
  LensStatement s;
  s.focalLength = focal;
  s.gateFit = GateFit::Horizontal;
  s.aspect = 1.5;
  return s;
}

LensStatement FromTemplate(LensStatement s) {
  s.anglesFromFileDefault = true;
  return s;
}

struct LensCase {
  const char* name;
  LensStatement statement;
  double degreesAcross;  ///< to 0.001 degrees
  double aspect;
  AngleSource source;
  const char* assumed;  ///< words the assumption must hold; "" for none
};

void PrintTo(const LensCase& c, std::ostream* os) { *os << c.name; }

class CameraLens : public ::testing::TestWithParam<LensCase> {};

TEST_P(CameraLens, GivesTheAngleAcrossTheAspectAndWhereTheyCameFrom) {
  const LensCase& c = GetParam();
  // The default aspect 4:3 and a target distance of 160 units where the case needs them.
  const scene::Lens lens = scene::LensFromStatement(c.statement, 4.0 / 3.0, 160.0);
  EXPECT_EQ(lens.projection, c.statement.projection);
  EXPECT_NEAR(Deg(lens.horizontalFov), c.degreesAcross, 1e-3);
  EXPECT_NEAR(lens.aspect, c.aspect, 1e-9);
  EXPECT_EQ(lens.source, c.source);
  // The aspect counts as stated exactly when the default did not stand in (the plot notes it).
  EXPECT_EQ(lens.aspectStated, lens.assumption.find("no picture aspect") == std::string::npos) << lens.assumption;
  if (*c.assumed == '\0')
    EXPECT_EQ(lens.assumption, "");
  else
    EXPECT_NE(lens.assumption.find(c.assumed), std::string::npos) << lens.assumption;
}

constexpr double kWide = 16.0 / 9.0;  // a 960 x 540 picture, wider than the 1.5 film

INSTANTIATE_TEST_SUITE_P(
    Table, CameraLens,
    ::testing::Values(
        LensCase{"StatedAcross", Angles(60.0, std::nullopt, 1.5), 60.0, 1.5, AngleSource::Stated, ""},
        // 2 atan(tan(37.8492 / 2) * 1.5) = 2 atan(0.342857 * 1.5) = 54.4321
        LensCase{"StatedUpAndDown", Angles(std::nullopt, 37.8492, 1.5), 54.4321, 1.5, AngleSource::Stated, ""},
        // Both angles and no aspect: tan(45) / tan(36.8699) = 1 / 0.75
        LensCase{"BothAnglesImplyTheAspect", Angles(90.0, Deg(2 * std::atan(0.75)), std::nullopt), 90.0, 4.0 / 3.0,
                 AngleSource::Stated, ""},
        // No aspect: the default 4:3, said; 2 atan(tan(15) * 4/3) = 39.3201
        LensCase{"NoAspectAssumed", Angles(std::nullopt, 30.0, std::nullopt), 39.3201, 4.0 / 3.0,
                 AngleSource::Stated, "no picture aspect; 1.33333 assumed"},
        // An impossible angle is reported and the other one used: 2 atan(0.267949 * 1.5) = 43.7927
        LensCase{"UnusableAngleSkipped", Angles(200.0, 30.0, 1.5), 43.7927, 1.5, AngleSource::Stated,
                 "horizontal angle of 200 degrees is not a usable angle"},
        // Film across: 2 atan(36 / (2 * 35)) = 2 atan(0.514286) = 54.4322
        LensCase{"HorizontalFit", Film(GateFit::Horizontal, kWide), 54.4322, kWide, AngleSource::FromFocalLength, ""},
        LensCase{"NoFitTakesTheWidth", Film(GateFit::None, kWide), 54.4322, kWide, AngleSource::FromFocalLength, ""},
        LensCase{"StretchTakesTheWidth", Film(GateFit::Stretch, 2.0), 54.4322, 2.0, AngleSource::FromFocalLength, ""},
        // Film height up and down: 2 atan(24 / 70) = 37.8493 high; across 2 atan(0.342857 * 2) = 68.8780
        LensCase{"VerticalFit", Film(GateFit::Vertical, 2.0), 68.8780, 2.0, AngleSource::FromFocalLength, ""},
        // Fill, picture wider than the film: the film's width spans it, 54.4322
        LensCase{"FillWidePicture", Film(GateFit::Fill, kWide), 54.4322, kWide, AngleSource::FromFocalLength, ""},
        // Fill, square picture: the film's height spans it, 2 atan(0.342857 * 1) = 37.8493
        LensCase{"FillSquarePicture", Film(GateFit::Fill, 1.0), 37.8493, 1.0, AngleSource::FromFocalLength, ""},
        // Overscan, wide picture: the whole film height shows, 2 atan(0.342857 * 16/9) = 62.7266
        LensCase{"OverscanWidePicture", Film(GateFit::Overscan, kWide), 62.7266, kWide, AngleSource::FromFocalLength,
                 ""},
        LensCase{"OverscanSquarePicture", Film(GateFit::Overscan, 1.0), 54.4322, 1.0, AngleSource::FromFocalLength,
                 ""},
        // Squeeze 2 widens the film to 72 mm: 2 atan(72 / 70) = 91.6139
        LensCase{"SqueezedAcross", Film(GateFit::Horizontal, kWide, 2.0), 91.6139, kWide,
                 AngleSource::FromFocalLength, ""},
        // Squeezed film aspect 3 > 16/9, so fill spans the height: 62.7266 as in overscan above
        LensCase{"SqueezedFill", Film(GateFit::Fill, kWide, 2.0), 62.7266, kWide, AngleSource::FromFocalLength, ""},
        // No film: 36 x 24 mm assumed, 2 atan(18 / 50) = 39.5978
        LensCase{"FocalWithoutFilm", Focal(50.0), 39.5978, 1.5, AngleSource::FromFocalLength, "no film"},
        LensCase{"FocalWithoutFit", [] { auto s = Film(GateFit::None, kWide); s.gateFit.reset(); return s; }(),
                 54.4322, kWide, AngleSource::FromFocalLength, "does not say how the film is fitted"},
        LensCase{"FocalZero", Focal(0.0), 45.0, 1.5, AngleSource::FormatDefault, "focal length of 0 is not usable"},
        LensCase{"TemplateAngle", FromTemplate(Angles(25.115, std::nullopt, 1.5)), 25.115, 1.5,
                 AngleSource::FileDefault, ""},
        LensCase{"TemplateFilm", FromTemplate(Film(GateFit::Fill, kWide)), 54.4322, kWide, AngleSource::FileDefault,
                 ""},
        LensCase{"NothingStated", LensStatement{}, 45.0, 4.0 / 3.0, AngleSource::FormatDefault, "states no angle"},
        LensCase{"OnlyAngleUnusable", Angles(180.0, std::nullopt, 1.5), 45.0, 1.5, AngleSource::FormatDefault,
                 "the stated horizontal angle of 180 degrees is not a usable angle; the file states no usable angle; "
                 "45 degrees across assumed"},
        // Orthographic, 320 wide seen from 160: 2 atan(160 / 160) = 90
        LensCase{"OrthoWidth", Ortho(320.0, 240.0, std::nullopt), 90.0, 4.0 / 3.0, AngleSource::Stated, ""},
        // 100 high at aspect 2 is 200 wide: 2 atan(100 / 160) = 64.0108
        LensCase{"OrthoHeight", Ortho(std::nullopt, 100.0, 2.0), 64.0108, 2.0, AngleSource::Stated, ""},
        // A view 320 wide along a 36 x 24 film (aspect 1.5), vertical fit in a 2:1 picture: the
        // film's 213.33 height spans the picture, 426.67 wide: 2 atan(213.33 / 160) = 106.2602
        LensCase{"OrthoFilmVerticalFit", OrthoOnFilm(GateFit::Vertical), 106.2602, 2.0, AngleSource::Stated, ""},
        LensCase{"OrthoFilmFillWidePicture", OrthoOnFilm(GateFit::Fill), 90.0, 2.0, AngleSource::Stated, ""},
        LensCase{"OrthoFilmOverscanWidePicture", OrthoOnFilm(GateFit::Overscan), 106.2602, 2.0, AngleSource::Stated, ""},
        // An orthographic view ignores a perspective angle that comes with it
        LensCase{"OrthoWithoutSize", [] { auto s = Ortho(std::nullopt, std::nullopt, 1.5); s.horizontalFov = 1.0; return s; }(),
                 45.0, 1.5, AngleSource::FormatDefault, "states no view size"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
