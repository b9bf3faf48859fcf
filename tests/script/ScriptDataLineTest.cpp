/*
 * Checks that ParseScriptDataLine gives the same field count and the same doubles, bit for bit, as
 * splitting a line with SplitScriptFields and converting each field with ParseScriptNumber.
 * GeneralPath computes the reference and ExpectSameAsGeneralPath runs both routes on separate
 * copies of one line. One test feeds it chosen lines, the other seeded random lines with up to two
 * characters overwritten. The expected values come from the general path alone, so a change in the
 * splitter or the number parser moves both sides of the comparison.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "script/ScriptDataLine.h"
#include "script/ScriptNumber.h"
#include "script/ScriptReader.h"

namespace {

// What the importer's general path gives: split with capacity 7, then each field converted.
int GeneralPath(std::string line, double (&values)[kScriptDataFieldCount]) {
  // The line is taken by value because the splitter writes terminators into it. The field pointers
  // point into that copy, so they are converted before it goes away.
  char* fields[kScriptSplitCapacity];
  const int count = SplitScriptFields(line.data(), fields, kScriptSplitCapacity);
  for (int i = 0; i < kScriptDataFieldCount; ++i) {
    // Fields the line lacks count as 0.0: "1 , 2\n" splits into "1", "" and "2", which gives a
    // count of 3 and the values 1, 0, 2, 0, 0, 0.
    values[i] = i < count ? ParseScriptNumber(fields[i]) : 0.0;
  }
  return count;
}

void ExpectSameAsGeneralPath(const std::string& line) {
  double expected[kScriptDataFieldCount];
  double actual[kScriptDataFieldCount];
  const int expectedCount = GeneralPath(line, expected);
  std::string text = line;
  ASSERT_EQ(ParseScriptDataLine(text.data(), actual), expectedCount) << "\"" << line << "\"";
  for (int i = 0; i < kScriptDataFieldCount; ++i) {
    // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(actual[i]), std::bit_cast<std::uint64_t>(expected[i]))
        << "field " << i << " of \"" << line << "\": " << actual[i] << " against " << expected[i];
  }
}

std::string WriterLine(const double (&v)[kScriptDataFieldCount]) {
  char text[2048];
  // The width 10 is only a minimum: 10000000.00 takes 11 characters and pushes the later columns
  // to the right.
  std::snprintf(text, sizeof text, "%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf\n", v[0], v[1], v[2], v[3], v[4],
                v[5]);
  return text;
}

TEST(ParseScriptDataLine, HandPickedLinesMatchTheGeneralPath) {
  // The damaged lines change the fields in different ways. "1-0.00" stays one field that reads as
  // 1, while "- 10.00" splits at the blank into "-" and "10.00", which moves the other values up
  // by one and cuts off the last.
  const char* lines[] = {
      "    100.00,    250.50,    -30.00,      0.00,      1.57,     -0.25\n",
      "     -0.00,9999999.99,-999999.99,      0.01,         0,      1.57\n",
      "    100.00,    250.50,    -30.00,      0.00,      1.57,     -0.25",
      "    100.00,    250.50,    -30.00,      0.00,      1.57,     -0.25\r\n",
      "    100.00,    250.50,    -30.00,      0.00,      1.57,     -0.25,      7.00\n",
      "    100.00,    250.50,    -30.00,      0.00,      1.57,     -0.25 trailing\n",
      "    100.00,    250.50,    -30.00,      0.00,      1.57,     -0.25x\n",
      "    100.00,    250.50,    -30.00,      0.00,      1.57,\n",
      "    100.00,    250.50,    -30.00,      0.00,      1.57,     -0.2\n",
      "    1-0.00,    250.50,    -30.00,      0.00,      1.57,     -0.25\n",
      "   - 10.00,    250.50,    -30.00,      0.00,      1.57,     -0.25\n",
      "    --1.00,    250.50,    -30.00,      0.00,      1.57,     -0.25\n",
      "     1 .00,    250.50,    -30.00,      0.00,      1.57,     -0.25\n",
      "\t   10.00,    250.50,    -30.00,      0.00,      1.57,     -0.25\n",
      "          ,    250.50,    -30.00,      0.00,      1.57,     -0.25\n",
      "       .00,    250.50,    -30.00,      0.00,      1.57,     -0.25\n",
      "    100.0a,    250.50,    -30.00,      0.00,      1.57,     -0.25\n",
      "1e5,2,3,4,5,6\n",
      ",,,,,,\n",
      "",
      "1 , 2\n",
  };
  for (const char* line : lines) {
    ExpectSameAsGeneralPath(line);
  }
}

// Lines as the writer prints them, then with single characters replaced, so that both the
// fast layout and every way out of it are compared with the general path.
TEST(ParseScriptDataLine, RandomAndDamagedWriterLinesMatchTheGeneralPath) {
  std::mt19937_64 random(5);
  const char replacements[] = " -.,0123456789e\t\v\f\r\n\0x+";
  for (int round = 0; round < 200000; ++round) {
    double values[kScriptDataFieldCount];
    for (double& v : values) {
      // The ranges cover ordinary values, small ones, ones up to 2e7 that outgrow the column
      // width, and magnitudes from tiny up to just under 2^49.
      switch (random() % 4) {
        case 0:
          v = std::uniform_real_distribution<double>(-10000.0, 10000.0)(random);
          break;
        case 1:
          v = std::uniform_real_distribution<double>(-4.0, 4.0)(random);
          break;
        case 2:
          v = std::uniform_real_distribution<double>(-2e7, 2e7)(random);
          break;
        default:
          v = std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(random), static_cast<int>(random() % 90) - 40);
          break;
      }
    }
    std::string line = WriterLine(values);
    const int damage = static_cast<int>(random() % 3);
    for (int i = 0; i < damage; ++i) {
      // Subtracting 1 leaves out the terminator of the literal but keeps the zero byte written
      // inside it. A line feed or zero byte put in the middle ends the line early.
      line[random() % line.size()] = replacements[random() % (sizeof replacements - 1)];
    }
    ExpectSameAsGeneralPath(line);
  }
}

}  // namespace
