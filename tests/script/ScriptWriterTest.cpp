/*
 * The writer's text is held against stored example files and against what snprintf gives for the
 * same values. Lines gather in the writer's buffer and reach a callback or a C stream when the
 * buffer fills or on Flush or Close, so the tests look at the output only after one of these. The
 * remaining tests cover that buffering: when a failing output is noticed, that a failure or a
 * close is final, and that ready-made blocks keep their place among the lines.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "script/ScriptWriter.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

using script_test::StringSink;

// The buffer holds the longest line asked for: -DBL_MAX with two decimals takes 313 characters, so
// six of them and five commas make 1883. The length can therefore be used without a check for cut
// text.
std::string Printf(const char* format, auto... values) {
  char text[4096];
  const int length = std::snprintf(text, sizeof text, format, values...);
  return std::string(text, static_cast<std::size_t>(length));
}

// Shows where two long outputs part, instead of both in full.
testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) {
    return testing::AssertionSuccess();
  }
  std::size_t at = 0;
  // When one text is the start of the other, this stops at the shorter one's end, and that length
  // is where they part.
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
    ++at;
  }
  // Shows up to 80 bytes before the difference and 80 from it on; a difference at 200 shows bytes
  // 120 to 279. Below 80 the unsigned subtraction would wrap round. The start never passes the end
  // of either text, which substr would answer with an exception.
  const std::size_t from = at < 80 ? 0 : at - 80;
  return testing::AssertionFailure() << "outputs differ at byte " << at << "\n  written: \""
                                     << actual.substr(from, 160) << "\"\n  printf:  \"" << expected.substr(from, 160)
                                     << "\"";
}

TEST(ScriptWriterGolden, Version4Example) {
  StringSink sink;
  ScriptWriter writer(&StringSink::Append, &sink);
  EXPECT_TRUE(writer.WriteHeader());
  EXPECT_TRUE(writer.WriteVersion4Line(100.0, 250.5, -30.0, 0.0, 1.57, -0.25));
  EXPECT_TRUE(writer.Flush());
  EXPECT_EQ(sink.text, script_test::ReadDataFile("version4_example.scr"));
}

// Here Close alone delivers the text, without a Flush before it.
TEST(ScriptWriterGolden, ClassicExampleWithFocalLength) {
  StringSink sink;
  ScriptWriter writer(&StringSink::Append, &sink);
  EXPECT_TRUE(writer.WriteHeader());
  EXPECT_TRUE(writer.WriteFrameLabel(0));
  EXPECT_TRUE(writer.WriteCameraXYZ(100.0, 250.5, -30.0));
  EXPECT_TRUE(writer.WriteTargetXYZ(100.0, 410.5, -30.0));
  EXPECT_TRUE(writer.WriteBank(0.0));
  EXPECT_TRUE(writer.WriteFocalLength(38.627416));
  EXPECT_TRUE(writer.WriteRender());
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(sink.text, script_test::ReadDataFile("classic_example.scr"));
}

std::vector<double> SpecialValues() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {
      0.0, -0.0, 0.125, -0.125, 0.375, 2.675, -0.004, 0.005, -0.005, 0.015, 0.0078125, 0.0234375, 1.0 / 3,
      999999.995, 9999999.995, 99999.999, 0.995, 9.995, -999999.999, 1234567.891, 12345678.9, 1e39, -1e39,
      1e300, DBL_MAX, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(), -4.9e-324, 1e-310,
      0.5e-6, 0.5e-2, 0.49999999999999994, 4503599627370495.5, 9007199254740993.0,
      std::ldexp(1.0, 43), std::nextafter(std::ldexp(1.0, 43), 0.0), std::nextafter(std::ldexp(1.0, 43), 1e300),
      std::ldexp(1.0, 63), std::ldexp(1.0, 64), std::ldexp(1.0, 53) + 2, inf, -inf, nan, -nan,
      std::bit_cast<double>(0x7ff0000000000001ULL), std::bit_cast<double>(0xfff8000000000123ULL),
      1.57, -0.25, 100.0, 250.5, -30.0, 57.29578, 90.000001, 15.999999,
      // Where the integer part stops fitting one 8-digit word, or the 10-character slot.
      1e8, -1e8, 99999999.9999995, -99999999.9999995, 99999999.999999, std::nextafter(1e8, 0.0), 1e7, -1e6,
      -999999.995, -999999.994, 9999999.994, 10000000.004, 0.0000005, -0.0000004};
  // Exact binary ties of the second and the sixth decimal.
  for (int k = -40; k < 40; ++k) {
    // Odd eighths are ties of the second decimal: k = 0 gives 0.125 and k = 2 gives 0.375, which
    // round to the even digits 0.12 and 0.38.
    values.push_back(k / 8.0 + 1.0 / 8);
    // Odd 128ths end in a 5 at the seventh decimal, as 1/128 = 0.0078125 does, so they are ties of
    // the sixth. Adding 1000 keeps them exact.
    values.push_back((2 * k + 1) / 128.0 + 1000.0);
    values.push_back((2 * k + 1) / 256.0);
  }
  return values;
}

// Random bit patterns (every exponent), values near the integer path's limits, and scene-scale values.
std::vector<double> RandomValues(std::size_t count) {
  std::mt19937_64 random(42);
  std::vector<double> values;
  for (std::size_t i = 0; i < count; ++i) {
    switch (i % 4) {
      case 0:
        // Any 64 bits can come up here, so NaNs, infinities and subnormal numbers are among them.
        values.push_back(std::bit_cast<double>(random()));
        break;
      case 1:
        // The shift leaves 53 bits, which a double holds exactly. The exponent runs from -90 to 9,
        // so the values range from tiny ones to just under 2^62.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 100) - 90));
        break;
      case 2:
        values.push_back(std::uniform_real_distribution<double>(-1e7, 1e7)(random));
        break;
      default:
        // Multiples of 0.005 up to five million either way, so every odd one lies at or next to
        // the middle between two second decimals. The cast comes before the subtraction, which
        // would wrap round in unsigned numbers.
        values.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2'000'000'001) - 1'000'000'000) / 200.0);
        break;
    }
  }
  return values;
}

std::vector<double> AllValues() {
  std::vector<double> values = SpecialValues();
  const std::vector<double> random = RandomValues(200000);
  values.insert(values.end(), random.begin(), random.end());
  return values;
}

TEST(ScriptWriterPrintf, EveryLineKindMatchesSnprintf) {
  const std::vector<double> values = AllValues();
  StringSink sink;
  ScriptWriter writer(&StringSink::Append, &sink);
  std::string expected;
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double a = values[i];
    // The different strides put unlike values side by side, so a long or non-finite number also
    // stands between ordinary ones on a line.
    const double b = values[(i * 7 + 1) % n];
    const double c = values[(i * 13 + 5) % n];
    ASSERT_TRUE(writer.WriteCameraXYZ(a, b, c));
    expected += Printf("CameraXYZ %.6f, %.6f, %.6f\n", a, b, c);
    ASSERT_TRUE(writer.WriteTargetXYZ(c, a, b));
    expected += Printf("TargetXYZ %.6f, %.6f, %.6f\n", c, a, b);
    ASSERT_TRUE(writer.WriteBank(a));
    expected += Printf("Bank %.6f\n", a);
    ASSERT_TRUE(writer.WriteFocalLength(b));
    expected += Printf("FocalLength %.6f\n", b);
    const double d = values[(i * 17 + 2) % n];
    const double e = values[(i * 19 + 3) % n];
    const double f = values[(i * 23 + 4) % n];
    ASSERT_TRUE(writer.WriteVersion4Line(a, b, c, d, e, f));
    expected += Printf("%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf", a, b, c, d, e, f) + "\n";
  }
  ASSERT_TRUE(writer.Flush());
  EXPECT_TRUE(SameText(sink.text, expected));
}

TEST(ScriptWriterPrintf, FrameLabelsHeaderAndRenderMatchSnprintf) {
  StringSink sink;
  ScriptWriter writer(&StringSink::Append, &sink);
  std::string expected;
  ASSERT_TRUE(writer.WriteHeader());
  expected += "Vista Script File\n\n";
  std::mt19937 random(3);
  // The ends of the int range and the steps between one and two digits. INT_MIN is the one value
  // whose negation does not fit an int.
  std::vector<int> frames = {0, 1, -1, 9, 10, -10, INT_MAX, INT_MIN};
  for (int i = 0; i < 1000; ++i) {
    frames.push_back(static_cast<int>(random()));
  }
  for (int frame : frames) {
    ASSERT_TRUE(writer.WriteFrameLabel(frame));
    expected += Printf("; Frame %d\n", frame);
    ASSERT_TRUE(writer.WriteRender());
    expected += "Render\n\n";
  }
  ASSERT_TRUE(writer.Close());
  EXPECT_TRUE(SameText(sink.text, expected));
}

TEST(ScriptWriterFailure, FullDiskFailsAtFlushAndStaysFailed) {
  // On Linux this device can be opened, but each write to it fails as if the disk were full.
  std::FILE* file = std::fopen("/dev/full", "wb");
  if (file == nullptr) {
    GTEST_SKIP() << "/dev/full is not available";
  }
  ScriptWriter writer(file);
  EXPECT_TRUE(writer.WriteHeader());  // still in the buffer
  EXPECT_FALSE(writer.Flush());
  EXPECT_TRUE(writer.Failed());
  // Such a short line would fit the buffer, so the refusal comes from the earlier failure.
  EXPECT_FALSE(writer.WriteRender());
  EXPECT_FALSE(writer.WriteVersion4Line(1, 2, 3, 4, 5, 6));
  EXPECT_FALSE(writer.Close());  // closes the stream all the same
}

TEST(ScriptWriterFailure, FullDiskFailsAWriteOnceTheBufferFills) {
  std::FILE* file = std::fopen("/dev/full", "wb");
  if (file == nullptr) {
    GTEST_SKIP() << "/dev/full is not available";
  }
  ScriptWriter writer(file);
  int line = 0;
  // The count keeps the loop finite should no write ever fail.
  while (line < 100000 && writer.WriteVersion4Line(line, 2, 3, 4, 5, 6)) {
    ++line;
  }
  EXPECT_GT(line, 1000);
  // A line is 66 bytes: six columns of 10, five commas and the line feed. The failure must show
  // before two buffers' worth of lines has been accepted.
  EXPECT_LT(static_cast<std::size_t>(line) * 66, 2 * ScriptWriter::kBufferSize);
  EXPECT_FALSE(writer.Close());
}

TEST(ScriptWriterFailure, FailingSinkAndClosedWriterReportFailure) {
  ScriptWriter failing([](void*, const char*, std::size_t) { return false; }, nullptr);
  // Succeeds because the line only goes into the buffer; the sink is first asked, and refuses, at
  // Close.
  EXPECT_TRUE(failing.WriteBank(1.0));
  EXPECT_FALSE(failing.Close());

  StringSink sink;
  ScriptWriter closed(&StringSink::Append, &sink);
  EXPECT_TRUE(closed.WriteRender());
  EXPECT_TRUE(closed.Close());
  EXPECT_FALSE(closed.WriteRender());
  EXPECT_FALSE(closed.Flush());
  EXPECT_FALSE(closed.Close());
  // The calls refused after Close have added nothing.
  EXPECT_EQ(sink.text, "Render\n\n");
}

// Blocks formatted elsewhere land after the lines before them and before the lines after, in
// whatever size; a block of the buffer's size or more reaches the sink in one call, and a block
// after a failure is refused.
TEST(ScriptWriterBlocks, BlocksKeepTheirPlaceWhateverTheirSize) {
  struct CountingSink : StringSink {
    int calls = 0;
    static bool Append(void* context, const char* data, std::size_t size) {
      ++static_cast<CountingSink*>(context)->calls;
      return StringSink::Append(context, data, size);
    }
  } sink;
  const std::string small = "; a line formatted elsewhere\n";
  // Five bytes more than the buffer's size, so it belongs to the blocks handed on directly. The 56
  // bytes written before it must go out first to keep the order.
  const std::string large(ScriptWriter::kBufferSize + 5, 'x');
  ScriptWriter writer(&CountingSink::Append, &sink, 4096 + 100);
  ASSERT_TRUE(writer.WriteHeader());
  ASSERT_TRUE(writer.WriteBlock(small.data(), small.size()));
  ASSERT_TRUE(writer.WriteRender());
  ASSERT_TRUE(writer.WriteBlock(large.data(), large.size()));
  ASSERT_TRUE(writer.WriteBank(2.5));
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(sink.text, "Vista Script File\n\n" + small + "Render\n\n" + large + "Bank 2.500000\n");
  EXPECT_EQ(sink.calls, 3); // what came before the large block, the block itself, the rest

  ScriptWriter failing([](void*, const char*, std::size_t) { return false; }, nullptr);
  EXPECT_FALSE(failing.WriteBlock(large.data(), large.size()));
  // A small block alone would be buffered and succeed; it is refused here because the large one
  // has failed.
  EXPECT_FALSE(failing.WriteBlock(small.data(), small.size()));
}

TEST(ScriptWriterStream, WritesThroughAStreamAndLeavesItOpenUntilClose) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    ScriptWriter writer(file);
    EXPECT_TRUE(writer.WriteHeader());
    EXPECT_TRUE(writer.WriteVersion4Line(-0.0, 1e39, -1e-9, 0.125, 0.135, -1234567.125));
    // The text must be in the stream before it is read back below. The writer then goes out of
    // scope, and the stream has to be still open for the rewind.
    EXPECT_TRUE(writer.Flush());
  }
  std::rewind(file);
  char text[512] = {};
  const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  // Ten is a least width, so 1e39 takes 42 characters uncut. Zero and tiny negatives keep their
  // sign, the ties 0.125 and -1234567.125 go to the even digit, and 0.135, stored slightly above
  // its decimal form, becomes 0.14.
  EXPECT_EQ(std::string(text, length),
            "Vista Script File\n\n     -0.00,999999999999999939709166371603178586112.00,     -0.00,      0.12,"
            "      0.14,-1234567.12\n");
}

}  // namespace
