// The tool's text helpers: names as a terminal may show them, names as the dialogs compare them,
// and UTF-8 cut after a byte count.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "cli/Text.h"

namespace {

using namespace std::string_literals;

TEST(Printable, EscapesWhatCouldBreakOrForgeALineAndKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"FlightCam", "FlightCam"},
      {"Tower/Cam 1", "Tower/Cam 1"},
      {"a\nb", "a\\nb"},
      {"a\r\tb", "a\\r\\tb"},
      {"Cam\0Hidden"s, "Cam\\0Hidden"},
      {"\x1b[2J", "\\x1b[2J"},
      {"\x7f", "\\x7f"},
      {"\xc2\x85", "\\u0085"},            // NEL, a C1 control
      {"K\xc3\xb6ln \xe2\x82\xac", "K\xc3\xb6ln \xe2\x82\xac"},  // letters and signs stay
      {"\xff\xfe", "\\xff\\xfe"},          // bytes that are no UTF-8
      {"\xc3", "\\xc3"},                   // a sequence cut short
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"}, // a surrogate
      {"\xc0\xaf", "\\xc0\\xaf"},          // an overlong '/'
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(cli::Printable(text), want) << want;
}

TEST(DialogName, IsTheNameUpToItsFirstNul) {
  EXPECT_EQ(cli::DialogName("Cam"), "Cam");
  EXPECT_EQ(cli::DialogName("Cam\0Hidden"s), "Cam");
  EXPECT_EQ(cli::DialogName("\0Cam"s), "");
}

TEST(Utf8, ACutCharacterAtTheEndGoesAndNothingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"abcdefghijklmn\xc3", "abcdefghijklmn"},
      {"abc\xe2\x82", "abc"},
      {"abc\xf0\x9f\x98", "abc"},
      {"abc\xe2\x82\xac", "abc\xe2\x82\xac"},
      {"abc\xc3\xb6", "abc\xc3\xb6"},
      {"abc", "abc"},
      {"", ""},
      {"\xc3", ""},
  };
  for (const auto& [text, want] : cases) {
    EXPECT_EQ(cli::WithoutIncompleteTail(text), want) << cli::Printable(text);
    EXPECT_TRUE(cli::IsValidUtf8(cli::WithoutIncompleteTail(text))) << cli::Printable(text);
  }
  EXPECT_FALSE(cli::IsValidUtf8("\xff"));
  EXPECT_FALSE(cli::IsValidUtf8("a\xc3"));
  EXPECT_TRUE(cli::IsValidUtf8("K\xc3\xb6ln"));
  EXPECT_EQ(cli::DisplayWidth("K\xc3\xb6ln"), 4u);
}

} // namespace
