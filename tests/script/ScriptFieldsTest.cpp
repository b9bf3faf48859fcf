/*
 * Pins down how SplitScriptFields cuts a line, in place, into C strings: what separates fields,
 * when a comma gives an empty one, what ends the line and how the capacity limits the count. A
 * table of cases drives one parameterised test, which also checks the empty entry stored after the
 * last field. Two further tests look at where the text is cut and at a capacity of 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "script/ScriptReader.h"

namespace {

// The capacity includes the closing empty entry, so a case can expect at most capacity - 1 fields.
struct SplitCase {
  const char* name;
  std::string text;
  int capacity;
  std::vector<std::string> fields;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class SplitScriptFieldsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitScriptFieldsTest, GivesFieldsAndEndsWithEmptyEntry) {
  const SplitCase& c = GetParam();
  // The vector holds the text and its terminator and nothing more, so its end is a strict upper
  // bound for the check on the empty entry.
  std::vector<char> text(c.text.begin(), c.text.end());
  text.push_back('\0');
  std::vector<char*> fields(static_cast<std::size_t>(c.capacity), nullptr);
  const int count = SplitScriptFields(text.data(), fields.data(), c.capacity);
  ASSERT_EQ(count, static_cast<int>(c.fields.size()));
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(fields[i], c.fields[i]) << "field " << i;
  }
  ASSERT_NE(fields[count], nullptr);
  EXPECT_STREQ(fields[count], "");
  // The empty entry lies inside the text, so writing to the field array's strings is safe.
  EXPECT_GE(fields[count], text.data());
  EXPECT_LT(fields[count], text.data() + text.size());
}

// Blanks and tabs before a field are skipped, then one separator ends it. In "1 , 2" the blank
// ends "1", so the comma ends an empty field; in "1,   2" the comma ends "1" and the blanks are
// skipped. Vertical tab and form feed end a field but are not skipped. The literal with \xa0 is in
// two parts because the digit 2 would otherwise join the hex escape.
const SplitCase kSplitCases[] = {
    {"BlankCommaBlank", "1 , 2\n", 7, {"1", "", "2"}},
    {"TwoCommas", "1,,2", 7, {"1", "", "2"}},
    {"CommaThenBlanks", "1,   2", 7, {"1", "2"}},
    {"SingleBlank", "1 2", 7, {"1", "2"}},
    {"TwoTabs", "1\t\t2", 7, {"1", "2"}},
    {"LeadingComma", ",1", 7, {"", "1"}},
    {"TrailingCommaAddsNoField", "1,2,3,4,5,\n", 7, {"1", "2", "3", "4", "5"}},
    {"CommaBeforeFirstOfFive", ",1,2,3,4,5\n", 7, {"", "1", "2", "3", "4", "5"}},
    {"FiveCommas", ",,,,,", 7, {"", "", "", "", ""}},
    {"SixCommas", ",,,,,,", 7, {"", "", "", "", "", ""}},
    {"VerticalTabStartsEmptyField", "\v1", 7, {"", "1"}},
    {"FormFeedAfterComma", "1,\f,2", 7, {"1", "", "", "2"}},
    {"FormFeedSeparates", "1\f2", 7, {"1", "2"}},
    {"CapacityCutsSeventh", "1,2,3,4,5,6,7,8\n", 7, {"1", "2", "3", "4", "5", "6"}},
    {"CapacityOneGivesNone", "1,2", 1, {}},
    {"BlankThenHashIsData", "  #x y", 7, {"#x", "y"}},
    {"CrLfEnds", "a b\r\n", 7, {"a", "b"}},
    {"CarriageReturnEndsLine", "1\r2,3", 7, {"1"}},
    {"LineFeedEndsLine", "1\n2", 7, {"1"}},
    {"Empty", "", 7, {}},
    {"BlankCrLf", " \r\n", 7, {}},
    {"HighByteIsNotSpace", "1\xa0" "2,3", 7, {"1\xa0" "2", "3"}},
    {"WriterLayout", "    100.00,    250.50,    -30.00,      0.00,      1.57,     -0.25\n", 7,
     {"100.00", "250.50", "-30.00", "0.00", "1.57", "-0.25"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SplitScriptFieldsTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(SplitScriptFieldsCut, TextEndsWhereTheNextFieldWouldStart) {
  char text[] = "1,2,3,4,5,6,  7,8";
  char* fields[7];
  ASSERT_EQ(SplitScriptFields(text, fields, 7), 6);
  // After the sixth field the two blanks at 12 and 13 are skipped, and the terminator goes to
  // index 14, over the 7.
  EXPECT_EQ(fields[6], text + 14);
  EXPECT_EQ(std::strlen(text), 1u);
}

TEST(SplitScriptFieldsCut, CapacityBelowOneTouchesNothing) {
  char text[] = "1,2";
  // With no room even for the empty entry, nothing may be written; the sentinel would reveal a
  // changed pointer.
  char* sentinel = text + 1;
  char* fields[1] = {sentinel};
  EXPECT_EQ(SplitScriptFields(text, fields, 0), 0);
  EXPECT_STREQ(text, "1,2");
  EXPECT_EQ(fields[0], sentinel);
}

}  // namespace
