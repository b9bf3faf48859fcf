// Reading .chan text: what every line becomes (keys at the file's frames, the field of view, the
// root transform), the lines that carry no data, and the faults, each refused with its line and
// field.
#include <gtest/gtest.h>

#include <cmath>

#include "ChanTestSupport.h"
#include "formats/chan/ChanFormat.h"
#include "formats/chan/ChanReader.h"
#include "runtime/scene/Camera.h"
#include "scene/CameraFov.h"

namespace chantest {
namespace {

using base::Result;
using scene::SceneDescription;
using scene::TrackTarget;

Result<SceneDescription> Read(const std::string& text, const formats::ReadOptions& options = {}) {
  return chan::ReadChan(text, "Cam", options);
}

const scene::Track* TrackOf(const SceneDescription& d, TrackTarget target) {
  for (const scene::Track& t : d.tracks)
    if (t.target == target) return &t;
  return nullptr;
}

TEST(ChanRead, OneCameraKeyedAtTheFileFramesAtTheChosenRate) {
  const std::string text = "5 1 2 3 0 0 0 40\n7 4 5 6 0 90 0 40\n12 7 8 9 0 0 0 50\n";
  for (const auto& [fps, expectedFps] : {std::pair{std::optional<int>{}, 30}, std::pair{std::optional<int>{24}, 24}}) {
    formats::ReadOptions options;
    options.framesPerSecond = fps;
    auto d = Read(text, options);
    ASSERT_TRUE(d) << d.error().What();
    EXPECT_EQ(d->framesPerSecond, expectedFps);
    const int tpf = 4800 / expectedFps;
    ASSERT_EQ(d->nodes.size(), 1u);
    EXPECT_EQ(d->nodes[0].name, "Cam");
    EXPECT_EQ(d->nodes[0].kind, scene::NodeKind::Camera);
    EXPECT_EQ(d->nodes[0].parent, -1);
    ASSERT_EQ(d->cameras.size(), 1u);
    for (TrackTarget target : {TrackTarget::Translation, TrackTarget::Rotation}) {
      const scene::Track* t = TrackOf(*d, target);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->ticks, (std::vector<TimeValue>{5 * tpf, 7 * tpf, 12 * tpf}));
      EXPECT_EQ(t->interpolation, scene::Interpolation::Linear);
    }
    EXPECT_EQ(d->animationRange.Start(), 5 * tpf);
    EXPECT_EQ(d->animationRange.End(), 12 * tpf);
    // Y-up to the host's Z-up: file (x, y, z) is host (x, -z, y); the root node starts there too.
    const scene::Track* position = TrackOf(*d, TrackTarget::Translation);
    EXPECT_EQ(std::vector<float>(position->values.begin(), position->values.begin() + 3), (std::vector<float>{1, -3, 2}));
    EXPECT_EQ(d->nodes[0].translation.y, -3.0f);
  }
}

TEST(ChanRead, VerticalFieldOfViewBecomesHorizontalAtTheAspectAtEveryFrame) {
  formats::ReadOptions options;
  options.defaultAspect = 16.0 / 9.0;
  options.aspectGiven = true;
  auto d = Read("1 0 0 0 0 0 0 40\n3 0 0 0 0 0 0 60\n", options);
  ASSERT_TRUE(d) << d.error().What();
  EXPECT_TRUE(d->warnings.empty());
  EXPECT_FLOAT_EQ(d->cameras[0].aspect, 16.0f / 9.0f);
  const std::vector<Pose> poses = Fly(*d, "Cam", {1, 2, 3});
  ASSERT_EQ(poses.size(), 3u);
  const double rad = M_PI / 180;
  EXPECT_NEAR(poses[0].fov, scene::HorizontalFov(40 * rad, 16.0 / 9.0), 1e-6);
  // Between two lines the vertical angle runs linearly, and the host's horizontal one follows it.
  EXPECT_NEAR(poses[1].fov, scene::HorizontalFov(50 * rad, 16.0 / 9.0), 1e-6);
  EXPECT_NEAR(poses[2].fov, scene::HorizontalFov(60 * rad, 16.0 / 9.0), 1e-6);
}

// The file holds the vertical angle and no picture size: the angle across is only as right as
// the aspect, which is said when it was not given.
TEST(ChanRead, AnAssumedAspectIsSaid) {
  formats::ReadOptions options;
  auto d = Read("1 0 0 0 0 0 0 40\n", options);
  ASSERT_TRUE(d) << d.error().What();
  ASSERT_EQ(d->warnings.size(), 1u);
  EXPECT_NE(d->warnings[0].find("assumes a 4:3 picture"), std::string::npos) << d->warnings[0];
  options.aspectGiven = true;
  d = Read("1 0 0 0 0 0 0 40\n", options);
  ASSERT_TRUE(d) << d.error().What();
  EXPECT_TRUE(d->warnings.empty());
}

TEST(ChanRead, WithoutFieldOfViewTheCameraKeepsTheDefaultAndSaysSo) {
  auto d = Read("1 0 0 0 0 0 0\n2 0 0 0 0 0 0\n");
  ASSERT_TRUE(d) << d.error().What();
  EXPECT_EQ(TrackOf(*d, TrackTarget::Fov), nullptr);
  EXPECT_EQ(d->cameras[0].fov, runtime::Camera::kDefaultFov);
  ASSERT_EQ(d->warnings.size(), 1u);
  EXPECT_NE(d->warnings[0].find("gives no field of view"), std::string::npos) << d->warnings[0];
  EXPECT_NE(d->warnings[0].find("45 degrees"), std::string::npos) << d->warnings[0];
}

// What the readers of the format accept around the numbers: all of these are the same two keys.
TEST(ChanRead, BlankLinesCommentsSignsAndLineEndsAreRead) {
  const std::string plain = "1 1.5 -2 300 10 20 30 40\n2 0 0 0 0 0 0 40\n";
  const std::vector<std::string> spellings = {
      "\xEF\xBB\xBF" "1 1.5 -2 300 10 20 30 40\n2 0 0 0 0 0 0 40",     // byte-order mark, no last newline
      "# written by hand\n\n1\t1.5\t-2\t300\t10\t20\t30\t40\n  \t\n2 0 0 0 0 0 0 40\n",
      "1 1.5 -2 300 10 20 30 40\r\n2 0 0 0 0 0 0 40\r\n",                 // CRLF
      "+1 +1.50 -2.0 3e2 1e1 20. 30 40\n2 -0 0 0 0 0 0 4e1\n",          // signs, exponents, points
      "   1   1.5  -2 300 10 20 30 40   \n2 0 0 0 0 0 0 40\n#end\n",
  };
  auto expected = Read(plain);
  ASSERT_TRUE(expected) << expected.error().What();
  for (const std::string& text : spellings) {
    auto d = Read(text);
    ASSERT_TRUE(d) << text << ": " << d.error().What();
    ASSERT_EQ(d->tracks.size(), expected->tracks.size()) << text;
    for (std::size_t t = 0; t < d->tracks.size(); ++t) {
      EXPECT_EQ(d->tracks[t].ticks, expected->tracks[t].ticks) << text;
      EXPECT_EQ(std::vector<float>(d->tracks[t].values.begin(), d->tracks[t].values.end()),
                std::vector<float>(expected->tracks[t].values.begin(), expected->tracks[t].values.end()))
          << text;
    }
  }
}

// The C library's locale must not change how numbers read.
TEST(ChanRead, NumbersReadTheSameInACommaLocale) {
  const CommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no German locale installed (Debian's locales package)";
  auto d = Read("1 1.5 0 0 0 0 0 40\n");
  ASSERT_TRUE(d) << d.error().What();
  EXPECT_EQ(TrackOf(*d, TrackTarget::Translation)->values[0], 1.5f);
}

// Frames may be negative and need not be whole; the keys then lie between the host's frames.
TEST(ChanRead, NegativeAndFractionalFramesKeepTheirTimes) {
  auto d = Read("-10 0 0 0 0 0 0\n-2.5 0 0 0 0 0 0\n0 0 0 0 0 0 0\n");
  ASSERT_TRUE(d) << d.error().What();
  EXPECT_EQ(TrackOf(*d, TrackTarget::Translation)->ticks, (std::vector<TimeValue>{-1600, -400, 0}));
  EXPECT_EQ(d->animationRange.Start(), -1600);
}

// Consecutive rotations that are the same turn spelled a whole turn apart must not spin the
// camera between the two frames: the keys stay in one hemisphere.
TEST(ChanRead, RotationKeysTakeTheShortWayBetweenLines) {
  auto d = Read("1 0 0 0 0 170 0\n2 0 0 0 0 190 0\n3 0 0 0 0 -170 0\n");
  ASSERT_TRUE(d) << d.error().What();
  const std::vector<Pose> poses = Fly(*d, "Cam", {1, 1.5, 2, 2.5, 3});
  ASSERT_EQ(poses.size(), 5u);
  // About the file's up axis by a, the view is file (-sin a, 0, -cos a): host (-sin a, cos a, 0).
  const auto view = [](double degrees) {
    return Normalize(Point3(static_cast<float>(-std::sin(degrees * M_PI / 180)), static_cast<float>(std::cos(degrees * M_PI / 180)), 0));
  };
  EXPECT_LT(AngleDegrees(poses[1].view, view(180)), 0.01);
  // 190 and -170 degrees are one rotation: the camera holds still between them.
  EXPECT_LT(AngleDegrees(poses[3].view, view(190)), 0.01);
  EXPECT_LT(AngleDegrees(poses[4].view, view(190)), 0.01);
}

struct BadFile {
  const char* what;
  std::string text;
  std::string message;
  std::optional<int> fps = std::nullopt;
};

void PrintTo(const BadFile& c, std::ostream* out) { *out << c.what; }

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, IsRefusedWithItsLineAndField) {
  formats::ReadOptions options;
  options.framesPerSecond = GetParam().fps;
  auto d = Read(GetParam().text, options);
  ASSERT_FALSE(d) << GetParam().text;
  EXPECT_NE(d.error().What().find(GetParam().message), std::string::npos) << d.error().What();
}

const std::string kGood = "1 0 0 0 0 0 0 40\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, BadFileTest,
    ::testing::Values(
        BadFile{"Empty", "", "no data lines"},
        BadFile{"OnlyCommentsAndBlanks", "# nothing\n\n   \n", "no data lines"},
        BadFile{"Word", kGood + "2 abc 0 0 0 0 0 40\n", "line 2, field 2 (tx): 'abc' is not a number"},
        BadFile{"DecimalComma", "1 0,5 0 0 0 0 0\n", "line 1, field 2 (tx): '0,5' is not a number"},
        BadFile{"Hexadecimal", "1 0 0x10 0 0 0 0\n", "line 1, field 3 (ty): '0x10' is not a number"},
        BadFile{"TwoSigns", "1 0 0 +-1 0 0 0\n", "line 1, field 4 (tz): '+-1' is not a number"},
        BadFile{"TrailingText", "1 0 0 0 10deg 0 0\n", "line 1, field 5 (rx): '10deg' is not a number"},
        BadFile{"ControlBytes", std::string("1 0 0 0 0 \x01\x1b[2J 0\n"), "field 6 (ry): '\\x01\\x1b[2J' is not a number"},
        BadFile{"LongField", "1 0 0 0 0 0 " + std::string(100, '7') + "x\n", "'" + std::string(40, '7') + "...' is not a number"},
        BadFile{"TooFew", kGood + "\n# x\n2 0 0 0 0 0\n", "line 4: 6 fields; a .chan line has 7 or 8"},
        BadFile{"TooMany", "1 0 0 0 0 0 0 40 1\n", "line 1: 9 fields; a .chan line has 7 or 8"},
        BadFile{"FieldOfViewOnSomeLines", kGood + "2 0 0 0 0 0 0\n", "line 2: 7 fields, but line 1 has 8"},
        BadFile{"Overflow", "1 0 0 1e400 0 0 0\n", "line 1, field 4 (tz): '1e400' is not a finite number"},
        BadFile{"BeyondEveryRange", "1 0 0 1e99999 0 0 0\n", "line 1, field 4 (tz): '1e99999' is out of the range"},
        BadFile{"Infinity", "1 0 0 0 0 inf 0\n", "line 1, field 6 (ry): 'inf' is not a finite number"},
        BadFile{"NotANumber", "1 0 0 0 nan 0 0\n", "line 1, field 5 (rx): 'nan' is not a finite number"},
        BadFile{"BeyondSinglePrecision", "1 1e39 0 0 0 0 0\n", "line 1, field 2 (tx): 1e+39 is beyond the range of single precision"},
        BadFile{"RepeatedFrame", kGood + kGood, "line 2, field 1 (frame): frame 1 does not come after frame 1 of line 1"},
        BadFile{"FrameGoesBack", "5 0 0 0 0 0 0\n# x\n3 0 0 0 0 0 0\n", "line 3, field 1 (frame): frame 3 does not come after frame 5 of line 1"},
        BadFile{"FrameBeyondTime", "1e9 0 0 0 0 0 0\n", "line 1, field 1 (frame): frame 1000000000 at 30 fps is beyond the host's time range"},
        BadFile{"ZeroFieldOfView", "1 0 0 0 0 0 0 0\n", "line 1, field 8 (vertical field of view): 0 degrees is not between 0 and 180"},
        BadFile{"HalfTurnFieldOfView", "1 0 0 0 0 0 0 180\n", "180 degrees is not between 0 and 180"},
        BadFile{"NegativeFieldOfView", "1 0 0 0 0 0 0 -5\n", "-5 degrees is not between 0 and 180"},
        BadFile{"RateTheHostCannotKeep", kGood, "7 frames per second is not a rate the host keeps", 7}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.what); });

// Every cut of a file and every byte changed to one that matters to the parser either reads or is
// refused with the line it is on: nothing crashes, and no fault goes without its place.
TEST(ChanRead, EveryCutAndChangedByteIsReadOrRefusedWithItsLine) {
  const std::string good = "1\t-60.000000\t20.000002\t40.000000\t-28.242547\t-49.106605\t0.000003\t37.849288\n"
                           "2 -59.888206 20.005138 40.075497 -28.163534 -48.979170 -0.030133 37.830731\n";
  const auto check = [](const std::string& text) {
    auto d = Read(text);
    if (!d) {
      const std::string what = d.error().What();
      EXPECT_TRUE(what.rfind("line ", 0) == 0 || what.rfind("no data lines", 0) == 0) << what;
    }
  };
  for (std::size_t cut = 0; cut <= good.size(); ++cut) check(good.substr(0, cut));
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (char c : {' ', '\n', '\t', '.', '-', '+', 'e', '#', '9', 'x', '\0', '\x80'}) {
      std::string text = good;
      text[at] = c;
      check(text);
    }
  }
}

// Through the format: a fault names the file, and a file that cannot be opened says why.
TEST(ChanRead, FormatNamesTheFileInItsErrors) {
  testsupport::ScratchFolder dir{"chan"};
  WriteText(dir / "bad.chan", "1 0 0 0 0 0 x\n");
  auto bad = chan::kChanFormat.read({dir / "bad.chan", std::nullopt}, {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().What(), (dir / "bad.chan").string() + ": line 1, field 7 (rz): 'x' is not a number");
  auto missing = chan::kChanFormat.read({dir / "missing.chan", std::nullopt}, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().What(), "cannot open '" + (dir / "missing.chan").string() + "': No such file or directory");
  auto folder = chan::kChanFormat.read({dir / ".", std::nullopt}, {});
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().What(), "'" + (dir / ".").string() + "' is a folder, not a scene file");
}

// Bytes already read (standard input) are read as the file would be; the camera is then "Camera".
TEST(ChanRead, BytesGivenAreReadInPlaceOfTheFile) {
  const std::string text = "1 0 0 0 0 0 0 40\n";
  auto file = chan::kChanFormat.read({"-", std::vector<std::uint8_t>(text.begin(), text.end())}, {});
  ASSERT_TRUE(file) << file.error().What();
  EXPECT_EQ((*file)->description.nodes[0].name, "Camera");
  EXPECT_TRUE((*file)->files.empty());
}

} // namespace
} // namespace chantest
