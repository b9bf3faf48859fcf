// Writing a sampled camera as .chan text: the layout of a line, frame numbers from key times,
// the round trip through the reader at every key, and the writes refused without touching the
// target.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "ChanTestSupport.h"
#include "formats/chan/ChanEuler.h"
#include "formats/chan/ChanFormat.h"
#include "formats/chan/ChanReader.h"
#include "formats/chan/ChanWriter.h"
#include "runtime/scene/ActiveScene.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/CameraSampler.h"
#include "scene/SceneBuilder.h"

namespace chantest {
namespace {

using scene::CameraAnimation;

// Splits text on newlines and then on tabs. getline drops the newline, so a final one adds no
// extra row, and empty fields are kept: a line with seven tabs gives eight fields.
std::vector<std::vector<std::string>> Fields(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    lines.push_back(fields);
  }
  return lines;
}

/// Blender's worked example as a sampled camera (Y-up): at file (1, 3, -2), angles
/// (-15.725109, 29.498706, -11.508395), keyed at frames 1 and 2 of 24 fps.
CameraAnimation Example() {
  // The three arrays run in parallel, so a key adds one time, three translation floats and four
  // rotation floats. Tests that change the number of keys must resize them together.
  CameraAnimation c;
  c.name = "Example";
  c.yfov = 0.7;
  c.framesPerSecond = 24;
  const chan::Quaternion q = chan::QuaternionFromEuler({-15.725109, 29.498706, -11.508395});
  for (int frame : {1, 2}) {
    // 1/24 has no exact float, so the writer has to round time times rate to get back to the whole
    // frame.
    c.times.push_back(static_cast<float>(frame / 24.0));
    // Z is -2 at frame 1 and -1.75 at frame 2. Both are exact floats, which lets the layout test
    // compare the written digits as strings.
    c.translations.insert(c.translations.end(), {1.0f, 3.0f, -2.0f + 0.25f * (frame - 1)});
    for (double v : q) c.rotations.push_back(static_cast<float>(v));
  }
  return c;
}

TEST(ChanWrite, OneTabSeparatedLinePerKeyInTheAddOnsOrder) {
  auto text = chan::ChanText(Example());
  ASSERT_TRUE(text) << text.error().What();
  const auto lines = Fields(*text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(text->back(), '\n');
  EXPECT_EQ(std::vector<std::string>(lines[0].begin(), lines[0].begin() + 4), (std::vector<std::string>{"1", "1", "3", "-2"}));
  EXPECT_EQ(std::vector<std::string>(lines[1].begin(), lines[1].begin() + 4), (std::vector<std::string>{"2", "1", "3", "-1.75"}));
  for (const auto& line : lines) {
    ASSERT_EQ(line.size(), 8u);
    // Angles and the field of view with six decimals.
    for (int f = 4; f < 8; ++f) EXPECT_EQ(line[f].size() - line[f].find('.'), 7u) << line[f];
    // The angles went through float quaternion components, so they come back close to the input
    // but not digit for digit.
    EXPECT_NEAR(std::stod(line[4]), -15.725109, 2e-5);
    EXPECT_NEAR(std::stod(line[5]), 29.498706, 2e-5);
    EXPECT_NEAR(std::stod(line[6]), -11.508395, 2e-5);
    EXPECT_EQ(line[7], "40.107046");  // 0.7 rad
  }
}

// Positions in the fewest digits that read back to the same float, however large or small.
TEST(ChanWrite, PositionsReadBackToTheSameFloats) {
  // Cut to one key, with times, rotations and translations shortened together. The three
  // coordinates cover a tiny value, one that needs many digits and one close to the largest float.
  CameraAnimation c = Example();
  c.times.resize(1);
  c.rotations.resize(4);
  c.translations = {1e-7f, 123456.789f, -3.4e38f};
  auto text = chan::ChanText(c);
  ASSERT_TRUE(text) << text.error().What();
  const auto line = Fields(*text).at(0);
  EXPECT_EQ(line[1], "0.0000001");
  for (int i = 0; i < 3; ++i) {
    // An exponent must not appear even at 3.4e38, which therefore has to be written out in full
    // digits.
    EXPECT_EQ(line[static_cast<std::size_t>(i + 1)].find_first_of("eE"), std::string::npos) << line[static_cast<std::size_t>(i + 1)];
    EXPECT_EQ(std::stof(line[static_cast<std::size_t>(i + 1)]), c.translations[static_cast<std::size_t>(i)]);
  }
}

TEST(ChanWrite, FrameNumbersAreKeyTimesAtTheCamerasRate) {
  CameraAnimation c = Example();
  c.framesPerSecond = 25;
  // At 25 fps, -0.4 * 25 = -10 and 3 * 25 = 75. A key before time zero keeps its sign, and -0.4f
  // is itself inexact, so the product needs rounding.
  c.times = {-0.4f, 3.0f};  // frames -10 and 75
  auto text = chan::ChanText(c);
  ASSERT_TRUE(text) << text.error().What();
  const auto lines = Fields(*text);
  EXPECT_EQ(lines.at(0).at(0), "-10");
  EXPECT_EQ(lines.at(1).at(0), "75");
}

TEST(ChanWrite, TextIsTheSameInACommaLocale) {
  // The expected text is made before the comma locale is set up, so the two texts differ in
  // nothing but the locale. Number formatting that follows the locale would write a decimal comma
  // and fail the comparison.
  auto expected = chan::ChanText(Example());
  ASSERT_TRUE(expected);
  const CommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no German locale installed (Debian's locales package)";
  auto text = chan::ChanText(Example());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, *expected);
}

/// A flight of random keys at random frames, wide positions and every kind of rotation.
CameraAnimation RandomFlight(int keys, int fps, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), exponent(-3.0, 5.0);
  std::uniform_int_distribution<int> step(1, 5);
  CameraAnimation c;
  c.name = "Random";
  c.yfov = 0.9;
  c.framesPerSecond = fps;
  int frame = -20;
  for (int k = 0; k < keys; ++k) {
    frame += step(random);
    c.times.push_back(static_cast<float>(static_cast<double>(frame) / fps));
    // The power of ten lies between 0.001 and 100000, so positions of very different size end up
    // in one flight.
    for (int i = 0; i < 3; ++i) c.translations.push_back(static_cast<float>(unit(random) * std::pow(10.0, exponent(random))));
    double q[4], len = 0;
    for (double& v : q) {
      v = unit(random);
      len += v * v;
    }
    // Dividing by the length gives a unit quaternion, which the chord test in ExpectSameCamera
    // relies on.
    for (double v : q) c.rotations.push_back(static_cast<float>(v / std::sqrt(len)));
  }
  return c;
}

// A camera longer than one pass of the writer and formatted on several threads: every line in
// order, each key's angles chosen from the key before's across every boundary, and a fault far
// in named by its own key.
TEST(ChanWrite, LongCameraKeepsItsLinesAndAnglesAcrossBlocks) {
  const int keys = 2 * 131072 + 5001;
  const CameraAnimation c = RandomFlight(keys, 24, 11);
  auto text = chan::ChanText(c);
  ASSERT_TRUE(text) << text.error().What();
  const auto lines = Fields(*text);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(keys));
  chan::EulerDegrees previous;
  int wrong = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const float* q = &c.rotations[4 * k];
    double len = 0;
    for (int i = 0; i < 4; ++i) len += double(q[i]) * q[i];
    const double scale = 1.0 / std::sqrt(len);
    previous = chan::EulerFromQuaternion({q[0] * scale, q[1] * scale, q[2] * scale, q[3] * scale}, previous);
    const bool same = std::stoll(lines[k][0]) == std::llround(c.times[k] * 24.0) &&
                      std::fabs(std::stod(lines[k][4]) - previous.x) < 1e-6 &&
                      std::fabs(std::stod(lines[k][5]) - previous.y) < 1e-6 &&
                      std::fabs(std::stod(lines[k][6]) - previous.z) < 1e-6;
    if (!same && wrong++ < 5) ADD_FAILURE() << "key " << k << ": " << lines[k][0] << " " << lines[k][4];
  }
  EXPECT_EQ(wrong, 0);

  // Faults far in, alone and with others in other ranges or passes: the first in key order is
  // named, as a reading key after key meets it.
  const auto notFinite = [](CameraAnimation& b, int k) { b.translations[3 * static_cast<std::size_t>(k) + 1] = std::nanf(""); };
  const auto oneFrame = [](CameraAnimation& b, int k) { b.times[static_cast<std::size_t>(k)] = b.times[static_cast<std::size_t>(k) - 1]; };
  struct Faults {
    std::vector<std::pair<int, bool>> keys; // key, whether not finite (else on the frame before)
    std::string named;
  };
  for (const Faults& f : std::vector<Faults>{
           {{{200000, true}}, "camera 'Random' key 200001: its time or transform is not finite"},
           {{{150000, false}}, "camera 'Random' keys 150000 and 150001 fall on one frame"},
           {{{200000, true}, {150000, false}}, "keys 150000 and 150001 fall on one frame"},
           {{{70000, true}, {150000, false}, {3, false}}, "keys 3 and 4 fall on one frame"},
           {{{150000, false}, {70000, true}}, "key 70001: its time or transform is not finite"},
           // A key on the frame of a key that is not finite: the key before is the fault.
           {{{99999, true}, {100000, false}}, "key 100000: its time or transform is not finite"},
           {{{keys - 1, false}}, "keys " + std::to_string(keys - 1) + " and " + std::to_string(keys) + " fall"}}) {
    CameraAnimation broken = c;
    for (const auto& [k, nan] : f.keys) (nan ? notFinite : oneFrame)(broken, k);
    auto refused = chan::ChanText(broken);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().What().find(f.named), std::string::npos) << refused.error().What();
  }
}

// The text goes to the file as it is made; a write that fails part way is told as the write's
// failure, and a camera refused for a key far in sends nothing to a pipe, even the lines before.
TEST(ChanWrite, FailedWriteIsToldAndARefusedCameraWritesNothing) {
  const CameraAnimation c = RandomFlight(3 * 65536 + 17, 24, 3);
  const base::Status full = chan::kChanFormat.write(nullptr, &c, "/dev/full");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().What(), "cannot write '/dev/full': " + std::string(std::strerror(ENOSPC)));

  testsupport::ScratchFolder dir{"chan"};
  const auto pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Drained as it comes, so that a writer that did send lines would not wait on a full pipe.
  std::atomic<bool> written{false};
  std::size_t received = 0;
  std::thread drain([&] {
    char buffer[1 << 16];
    for (bool last = false; !last;) {
      last = written.load();
      for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) received += static_cast<std::size_t>(got);
      if (!last) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  CameraAnimation broken = c;
  broken.times[150000] = broken.times[149999];
  const base::Status refused = chan::kChanFormat.write(nullptr, &broken, pipe);
  written = true;
  drain.join();
  ::close(reader);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().What().find("keys 150000 and 150001 fall on one frame"), std::string::npos);
  EXPECT_EQ(received, 0u) << "the pipe received part of the text";
}

/// The camera of a description sampled as the importer's camera is sampled for a writer.
CameraAnimation Sample(const scene::SceneDescription& d, const std::string& name, double aspect) {
  runtime::Scene host;
  EXPECT_TRUE(scene::BuildScene(d, host));
  runtime::ActiveSceneScope active(host);
  runtime::Node* node = host.FindNode(name);
  if (!node) {
    ADD_FAILURE() << "no node " << name;
    return {};
  }
  // The host camera keeps a horizontal field of view, so the aspect given here must be the one the
  // reader used, or yfov comes out different.
  auto sampled = scene::SampleCamera(*node, aspect, chan::kChanFormat.writeAxes);
  EXPECT_TRUE(sampled) << sampled.error().What();
  return sampled ? *sampled : CameraAnimation{};
}

/// A few float roundings of each of the rotation's steps (quaternion, matrix, quaternion again);
/// an angle written to a millionth of a degree adds 1e-8.
constexpr double kQuaternionTolerance = 1e-6;

void ExpectSameCamera(const CameraAnimation& a, const CameraAnimation& b) {
  // Fatal, because the loop below indexes both cameras by the key count of the first.
  ASSERT_EQ(a.times.size(), b.times.size());
  EXPECT_NEAR(a.yfov, b.yfov, 1e-6);
  EXPECT_EQ(a.framesPerSecond, b.framesPerSecond);
  for (std::size_t k = 0; k < a.times.size(); ++k) {
    // The text stores whole frame numbers, so times are compared as frames and not as floats.
    EXPECT_EQ(std::lround(a.times[k] * a.framesPerSecond.PerSecond()), std::lround(b.times[k] * b.framesPerSecond.PerSecond())) << "key " << k;
    // Exact equality is intended: positions are written so that they read back to the same float,
    // and the change of axes must not round them either.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(a.translations[3 * k + i], b.translations[3 * k + i]) << "key " << k;
    // The same rotation (q or -q) within float precision: the chord between the unit quaternions
    // is half the angle between the rotations.
    double minus = 0, plus = 0;
    // For q against -q, minus sums to 4 and plus to 0, so taking the smaller one treats them as
    // the same rotation. A chord of 1e-6 is an angle of about 2e-6 radians.
    for (std::size_t i = 0; i < 4; ++i) {
      minus += std::pow(double(a.rotations[4 * k + i]) - b.rotations[4 * k + i], 2);
      plus += std::pow(double(a.rotations[4 * k + i]) + b.rotations[4 * k + i], 2);
    }
    EXPECT_LT(std::sqrt(std::min(minus, plus)), kQuaternionTolerance) << "key " << k;
  }
}

TEST(ChanWrite, ReadingTheTextBackGivesTheSameCameraAtEveryKey) {
  // The rate doubles as the seed, so the three rates run on different flights.
  for (const int fps : {24, 30, 60}) {
    const CameraAnimation original = RandomFlight(300, fps, static_cast<unsigned>(fps));
    auto text = chan::ChanText(original);
    ASSERT_TRUE(text) << text.error().What();
    ASSERT_EQ(Fields(*text).size(), original.times.size());
    // The eight fields of a line hold no frame rate, so the reader must be told the rate used for
    // writing. The aspect of 1.5 is likewise shared by the reading and the sampling.
    formats::ReadOptions options;
    options.framesPerSecond = fps;
    options.defaultAspect = 1.5;
    auto d = chan::ReadChan(*text, "Again", options);
    ASSERT_TRUE(d) << d.error().What();
    ExpectSameCamera(Sample(*d, "Again", 1.5), original);
  }
}

TEST(ChanWrite, FormatReplacesTheFileAndReadsItBack) {
  testsupport::ScratchFolder dir{"chan"};
  const auto out = dir / "flight.chan";
  WriteText(out, "old content\n");
  const CameraAnimation original = RandomFlight(20, 24, 5);
  ASSERT_TRUE(chan::kChanFormat.write(nullptr, &original, out));
  formats::ReadOptions options;
  options.framesPerSecond = 24;
  const auto file = ReadScene(out, options);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->description.nodes.at(0).name, "flight");
  ExpectSameCamera(Sample(file->description, "flight", 4.0 / 3.0), original);
}

// One refused write. The name becomes part of the test's name, the two flags choose which pointers
// are passed as null, and spoil, when set, damages the example camera first. The message is
// matched as a substring.
struct Refusal {
  const char* what;
  bool withBase;
  bool withCamera;
  void (*spoil)(CameraAnimation&);
  const char* message;
};

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, LeavesTheTargetAsItWas) {
  const Refusal& r = GetParam();
  testsupport::ScratchFolder dir{"chan"};
  const auto out = dir / "out.chan";
  WriteText(out, "kept\n");
  formats::LoadedFile base;
  base.path = "terrain.gltf";
  CameraAnimation camera = Example();
  if (r.spoil) r.spoil(camera);
  const base::Status s = chan::kChanFormat.write(r.withBase ? &base : nullptr, r.withCamera ? &camera : nullptr, out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().What().find(r.message), std::string::npos) << s.error().What();
  EXPECT_EQ(s.error().What().rfind(out.string(), 0), 0u) << s.error().What();
  EXPECT_EQ(ReadText(out), "kept\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "."), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, RefusalTest,
    ::testing::Values(
        Refusal{"BaseScene", true, true, nullptr,
                "a .chan file holds one camera and no scene: 'terrain.gltf' cannot be written into it"},
        Refusal{"NoCamera", false, false, nullptr, "no camera to write"},
        Refusal{"TwoKeysOnOneFrame", false, true, [](CameraAnimation& c) { c.times[1] = c.times[0] + 0.01f; },
                "keys 1 and 2 fall on one frame (1 at 24 fps)"},
        Refusal{"NonFinitePosition", false, true, [](CameraAnimation& c) { c.translations[4] = NAN; },
                "camera 'Example' key 2: its time or transform is not finite"},
        Refusal{"NonFiniteFieldOfView", false, true, [](CameraAnimation& c) { c.yfov = INFINITY; },
                "its field of view is not finite"},
        // The vertical angle of a 45-degree view at an aspect ratio of 1,000,000,000:1.
        Refusal{"FieldOfViewThatWritesAsZero", false, true, [](CameraAnimation& c) { c.yfov = 8.3e-10; },
                "camera 'Example': its vertical field of view of 0.000000 degrees is not between 0 and 180 as a "
                ".chan file writes it (six decimals)"},
        Refusal{"FieldOfViewThatWritesAs180", false, true, [](CameraAnimation& c) { c.yfov = 3.14159265; },
                "its vertical field of view of 180.000000 degrees is not between 0 and 180"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.what); });

} // namespace
} // namespace chantest
