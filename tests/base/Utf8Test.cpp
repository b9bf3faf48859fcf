// One UTF-8 decoder for every text check: what counts as a character, and how many bytes a
// malformed one spans (the UTF-16 and code point conversions advance by that many).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/Utf16.h"

namespace {

struct Case {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Built from a literal up to its first NUL, so a row with a zero byte would need an explicit
  // length.
  std::string_view bytes;
  base::Utf8Char expected;
};

// A malformed row's length covers the lead and the continuation bytes after it: E2 82 Z gives 2,
// leaving Z to be read next. The last three rows are complete in form but refused for their value:
// C0 AF would be U+002F, ED A0 80 U+D800, F4 90 80 80 U+110000.
const Case kCases[] = {
    {"Ascii", "A", {U'A', 1, true}},
    {"TwoBytes", "\xC3\xBC", {U'\u00FC', 2, true}},
    {"ThreeBytes", "\xE2\x82\xAC", {U'\u20AC', 3, true}},
    {"FourBytes", "\xF0\x9F\x98\x80", {U'\U0001F600', 4, true}},
    {"LoneContinuation", "\x80", {0xFFFD, 1, false}},
    {"BadLead", "\xFF", {0xFFFD, 1, false}},
    {"CutAfterLead", "\xE2", {0xFFFD, 1, false}},
    {"CutAfterOneContinuation", "\xE2\x82", {0xFFFD, 2, false}},
    {"AsciiInsteadOfContinuation", "\xE2\x82Z", {0xFFFD, 2, false}},
    {"Overlong", "\xC0\xAF", {0xFFFD, 2, false}},
    {"Surrogate", "\xED\xA0\x80", {0xFFFD, 3, false}},
    {"PastU10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 4, false}},
};

class DecodeUtf8At : public testing::TestWithParam<Case> {};

TEST_P(DecodeUtf8At, GivesTheCharacterAndItsLength) {
  const Case& c = GetParam();
  const base::Utf8Char got = base::DecodeUtf8At(c.bytes, 0);
  EXPECT_EQ(got.valid, c.expected.valid);
  EXPECT_EQ(got.length, c.expected.length);
  EXPECT_EQ(static_cast<std::uint32_t>(got.code), static_cast<std::uint32_t>(c.expected.code));
}

INSTANTIATE_TEST_SUITE_P(Bytes, DecodeUtf8At, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Utf16FromUtf8, AMalformedSequenceBecomesOneReplacementAndTheTextGoesOn) {
  // Five UTF-16 units result: a, one U+FFFD for both bytes E2 82, Z, then the surrogate pair D83D
  // DE00.
  EXPECT_EQ(base::Utf16FromUtf8("a\xE2\x82Z\xF0\x9F\x98\x80"), std::u16string(u"a\uFFFDZ\U0001F600"));
}

} // namespace
