/*
 * Three ways of cutting a script into lines must agree: ReadScriptLine on a C stream, ScriptReader
 * with a chunk size of its own, and ScriptTextPieces over bytes in memory. The first two leave
 * their line in the shared lineBuffer and return 1, or 0 at the end, so a line has to be compared
 * or copied before the next call. A table of cases fixes the expected lines, and random files then
 * compare the three with each other. The last tests ask whether bytes or a file begin with the
 * script header once skipped lines are out of the way.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "script/ScriptPieces.h"
#include "script/ScriptReader.h"
#include "script/ScriptNumber.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

using script_test::OpenBytes;

// Each returned line as its C string in lineBuffer.
template <typename ReadLine>
std::vector<std::string> ReadAll(ReadLine readLine) {
  std::vector<std::string> lines;
  while (readLine() == 1) {
    // The copy is needed because the next call overwrites lineBuffer. It stops at the first zero
    // byte.
    lines.emplace_back(lineBuffer);
  }
  return lines;
}

// One input and the lines all three readers must give for it. The name becomes part of the test's
// name, so it has to be unique and without spaces or punctuation.
struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Longer than one piece of 511 characters, so it arrives as 511 and then 89. It must stand before
// kReadCases, which uses it while being initialised: globals of one file are initialised in order.
const std::string k600(600, 'x');

// A piece is kept when its text before any zero byte has at least three characters, line feed
// included, and does not start with '#'. So "a\n" (two) goes and "ab\n" (three) stays. The rule
// applies to pieces, not whole lines: of '#' and 600 x, the first 511 characters are dropped as a
// comment and the other 90 x are kept. Input with zero bytes gives its length, 11, since the
// literal alone would end at the first zero.
const ReadCase kReadCases[] = {
    {"Empty", "", {}},
    {"CommentAndShortLinesSkipped", "# note\na\nab\nabc\n\n", {"ab\n", "abc\n"}},
    {"HashAfterBlankIsKept", "#\n  #x\n", {"  #x\n"}},
    {"CrLfOneCharacterKept", "a\r\n\r\n \r\n", {"a\r\n", " \r\n"}},
    {"LastLineWithoutFeed", "abcd\nxyz", {"abcd\n", "xyz"}},
    {"ShortLastLineWithoutFeed", "abcd\nxy", {"abcd\n"}},
    {"LongLineInPieces", k600 + "\n", {std::string(511, 'x'), std::string(89, 'x') + "\n"}},
    {"FeedAfter511IsShortPiece", std::string(511, 'y') + "\nabc\n", {std::string(511, 'y'), "abc\n"}},
    {"LineOf511WithFeed", std::string(510, 'z') + "\n", {std::string(510, 'z') + "\n"}},
    {"CommentPieceSkippedRestKept", "#" + k600 + "\n", {std::string(90, 'x') + "\n"}},
    {"CarriageReturnsDoNotEndLines", "ab\rcd\r", {"ab\rcd\r"}},
    {"ZeroByteShortensLine", std::string("a\0bc\nabc\0d\n", 11), {"abc"}},
    {"HeaderAfterSkippedLines", "#c\n\nVista Script File\n\n", {"Vista Script File\n"}},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadScriptLineTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadScriptLineTest, StreamGivesMeaningfulPieces) {
  std::FILE* file = OpenBytes(GetParam().bytes);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll([&] { return ReadScriptLine(file); }), GetParam().lines);
  std::fclose(file);
}

TEST_P(ReadScriptLineTest, ReaderGivesTheSamePiecesForAnyChunkSize) {
  // Sizes 1 and 3 spread even short lines over several chunks, while 511 and 512 put the chunk's
  // end right around the end of a full piece.
  for (std::size_t chunkSize : {std::size_t{1}, std::size_t{3}, std::size_t{511}, std::size_t{512},
                                ScriptReader::kDefaultChunkSize}) {
    std::FILE* file = OpenBytes(GetParam().bytes);
    ASSERT_NE(file, nullptr);
    ScriptReader reader(file, chunkSize);
    EXPECT_EQ(ReadAll([&] { return reader.ReadLine(); }), GetParam().lines) << "chunk size " << chunkSize;
    // ReadAll has already used up one 0, so this asks again after the end.
    EXPECT_EQ(reader.ReadLine(), 0) << "the end stays the end";
    std::fclose(file);
  }
}

// Each piece as lineBuffer would hold it.
std::vector<std::string> TextPieces(const char* begin, const char* end) {
  ScriptTextPieces pieces(begin, end);
  std::vector<std::string> lines;
  const char* piece = nullptr;
  std::size_t length = 0;
  // Next gives only a pointer and a length, so each piece is copied here to become a C string like
  // the one in lineBuffer.
  char text[kScriptLineSize];
  while (pieces.Next(piece, length)) {
    CopyScriptPiece(piece, length, text);
    lines.emplace_back(text);
  }
  return lines;
}

TEST_P(ReadScriptLineTest, TextInMemoryGivesTheSamePieces) {
  const std::string& bytes = GetParam().bytes;
  EXPECT_EQ(TextPieces(bytes.data(), bytes.data() + bytes.size()), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadScriptLineTest, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// Random files of short, long, comment, CR and zero-byte lines: the chunked reader must leave
// lineBuffer byte for byte as fgets does, after every call.
TEST(ScriptReaderProperty, MatchesReadScriptLineOnRandomFiles) {
  // The seed is fixed and the numbers are taken with %, so every run builds the same files and a
  // reported round can be repeated.
  std::mt19937 random(20240611);
  const char alphabet[] = {'a', '1', ',', ' ', '\t', '#', '\r', '\n', '\0', '.'};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int lineCount = static_cast<int>(random() % 40);
    for (int line = 0; line < lineCount; ++line) {
      // One line in eight may reach 1499 characters, enough for three pieces; the others stay
      // under 12, around the limit of three.
      const std::size_t length = random() % 8 == 0 ? random() % 1500 : random() % 12;
      for (std::size_t i = 0; i < length; ++i) {
        // The array is a list of characters without a terminator, so each of its ten entries, the
        // zero byte included, is equally likely.
        bytes += alphabet[random() % sizeof alphabet];
      }
      // Without its feed a line runs into the next one, or ends the file unfinished.
      if (random() % 10 != 0) {
        bytes += '\n';
      }
    }
    std::FILE* streamFile = OpenBytes(bytes);
    std::FILE* readerFile = OpenBytes(bytes);
    ASSERT_TRUE(streamFile != nullptr && readerFile != nullptr);
    ScriptReader reader(readerFile, 1 + random() % 2000);
    for (int call = 0;; ++call) {
      // Both readers write the same global buffer, so it gets the same filling before each call
      // and the first result is saved before the second call. Bytes that only one of them touches,
      // even behind the terminator, then show up as a difference.
      std::memset(lineBuffer, 0x55, sizeof lineBuffer);
      const int expected = ReadScriptLine(streamFile);
      std::vector<char> expectedBuffer(lineBuffer, lineBuffer + sizeof lineBuffer);
      std::memset(lineBuffer, 0x55, sizeof lineBuffer);
      ASSERT_EQ(reader.ReadLine(), expected) << "round " << round << " call " << call;
      ASSERT_EQ(std::vector<char>(lineBuffer, lineBuffer + sizeof lineBuffer), expectedBuffer)
          << "round " << round << " call " << call;
      // Checked after the comparisons, so the call that meets the end is compared as well.
      if (expected == 0) {
        break;
      }
    }
    std::fclose(streamFile);
    std::fclose(readerFile);

    // In memory, from the start and from just after any line feed: the pieces the reader gives
    // from there on, which is what lets a script be cut into ranges at line feeds.
    std::FILE* again = OpenBytes(bytes);
    ASSERT_NE(again, nullptr);
    std::vector<std::string> expected;
    std::vector<std::size_t> ends;  // where each piece of the stream ends
    {
      ScriptReader wholeReader(again, 1 + random() % 2000);
      while (wholeReader.ReadLine() == 1) expected.emplace_back(lineBuffer);
    }
    std::fclose(again);
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    ASSERT_EQ(TextPieces(begin, end), expected) << "round " << round;
    // A second walk over the same bytes, this time for the offset just after each kept piece. The
    // offsets rise, as the binary search below requires.
    ScriptTextPieces pieces(begin, end);
    const char* piece = nullptr;
    std::size_t length = 0;
    while (pieces.Next(piece, length)) ends.push_back(static_cast<std::size_t>(pieces.Position() - begin));
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (bytes[at] != '\n') continue;
      // Counts the kept pieces that end at or before the byte after this feed. For "abc\nabcd\n"
      // the ends are 4 and 9; the feed at 3 gives 4, so one piece lies before and the rest is
      // "abcd\n".
      const std::size_t before = static_cast<std::size_t>(
          std::upper_bound(ends.begin(), ends.end(), at + 1) - ends.begin());
      const std::vector<std::string> rest(expected.begin() + static_cast<std::ptrdiff_t>(before), expected.end());
      ASSERT_EQ(TextPieces(begin + at + 1, end), rest) << "round " << round << " from byte " << at + 1;
    }
  }
}

/// A file name of this process's own in the temporary folder: test processes run in parallel.
std::filesystem::path ScratchFile(const std::string& stem) {
  // The stem keeps the files of one process apart, the process number those of different
  // processes.
  return std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()) + ".scr");
}

TEST(ReadScriptLineStreams, KeepsNoStateBetweenStreams) {
  const std::filesystem::path first = ScratchFile("script_reader_first");
  const std::filesystem::path second = ScratchFile("script_reader_second");
  for (const auto& [path, text] : {std::pair{first, "abc\nfirst 2\n"}, std::pair{second, "xyz\nsecond 2\n"}}) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs(text, out);
    std::fclose(out);
  }
  std::FILE* a = std::fopen(first.c_str(), "rb");
  ASSERT_EQ(ReadScriptLine(a), 1);
  EXPECT_STREQ(lineBuffer, "abc\n");
  std::fclose(a);
  // A new stream, quite possibly at the same address, starts at its own beginning.
  std::FILE* b = std::fopen(second.c_str(), "rb");
  ASSERT_EQ(ReadScriptLine(b), 1);
  EXPECT_STREQ(lineBuffer, "xyz\n");
  // The first file is opened again while the second is half read, and the reads then alternate:
  // each stream must go on from its own position.
  a = std::fopen(first.c_str(), "rb");
  ASSERT_EQ(ReadScriptLine(a), 1);
  ASSERT_EQ(ReadScriptLine(b), 1);
  EXPECT_STREQ(lineBuffer, "second 2\n");
  ASSERT_EQ(ReadScriptLine(a), 1);
  EXPECT_STREQ(lineBuffer, "first 2\n");
  std::fclose(a);
  std::fclose(b);
  std::filesystem::remove(first);
  std::filesystem::remove(second);
}

// The stream is open for writing only, so reading fails with an error instead of meeting the end
// of the file. Both readers must answer 0 for that too.
TEST(ReadScriptLineStreams, ReadErrorEndsTheData) {
  const std::filesystem::path path = ScratchFile("script_reader_writeonly");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("Vista Script File\n", file);
  // Puts the header into the file, so that the 0 below cannot come from an empty file.
  std::fflush(file);
  EXPECT_EQ(ReadScriptLine(file), 0);
  ScriptReader reader(file);
  EXPECT_EQ(reader.ReadLine(), 0);
  std::fclose(file);
  std::filesystem::remove(path);
}

TEST(ReadScriptLineStreams, WrittenExampleReadsBackLineForLine) {
  std::FILE* file = OpenBytes(script_test::ReadDataFile("version4_example.scr"));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ReadScriptLine(file), 1);
  EXPECT_EQ(std::strncmp(lineBuffer, kScriptHeaderText, kScriptHeaderLength), 0);
  ASSERT_EQ(ReadScriptLine(file), 1);
  char* fields[kScriptSplitCapacity];
  ASSERT_EQ(SplitScriptFields(lineBuffer, fields, kScriptSplitCapacity), kScriptDataFieldCount);
  const double expected[] = {100.0, 250.5, -30.0, 0.0, 1.57, -0.25};
  // The fields are parsed before the next read, which uses lineBuffer again. The comparison is
  // exact: 1.57 has no exact binary form, so the parser must arrive at the same double as the
  // compiler.
  for (int i = 0; i < kScriptDataFieldCount; ++i) {
    EXPECT_EQ(ParseScriptNumber(fields[i]), expected[i]) << "field " << i;
  }
  EXPECT_EQ(ReadScriptLine(file), 0);
  std::fclose(file);
}

}  // namespace

namespace {

// Bytes and whether they count as a script. The name serves both as the test's suffix and as part
// of a file name.
struct SniffCase {
  const char* name;
  std::string bytes;
  bool script;
};

void PrintTo(const SniffCase& c, std::ostream* out) { *out << c.name; }

// What the import accepts as a script is what every sniff says: the first piece the line filter
// keeps begins with the header.
const SniffCase kSniffCases[] = {
    {"HeaderFirst", "Vista Script File\n\n1 2 3 0 0 0\n", true},
    {"HeaderWithoutLineFeed", "Vista Script File", true},
    {"CommentsAndShortPiecesBefore", "# made by hand\n\n\nVista Script File\n", true},
    {"HeaderFollowedByMore", "Vista Script File, edited\n", true},
    // Two characters and the line feed are a line of three: it is the first line, not the header.
    {"ThreeCharacterLineBefore", "ab\nVista Script File\n", false},
    // A comment longer than a piece goes on in a piece that is no comment.
    {"LongCommentBefore", "#" + std::string(600, 'c') + "\nVista Script File\n", false},
    {"HeaderCut", "Vista Script Fil\n", false},
    {"OtherText", "{\"asset\":{\"version\":\"2.0\"}}", false},
    {"NoBytes", "", false},
};

class ScriptSniffTest : public ::testing::TestWithParam<SniffCase> {};

// The same bytes are judged once in memory and once from a file, and both answers must match the
// table. The file is closed before the sniff, so nothing is left in the stream's buffer.
TEST_P(ScriptSniffTest, BytesAndFilesAreTestedAsTheImportReadsThem) {
  const SniffCase& c = GetParam();
  EXPECT_EQ(LooksLikeScript(c.bytes.data(), c.bytes.size()), c.script);
  const std::string path = testing::TempDir() + "sniff-" + c.name + ".scr";
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
    std::fclose(file);
  }
  EXPECT_EQ(FileLooksLikeScript(path.c_str()), c.script);
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Sniff, ScriptSniffTest, ::testing::ValuesIn(kSniffCases),
                         [](const ::testing::TestParamInfo<SniffCase>& info) { return info.param.name; });

// A missing file is answered with false, like a file of another kind.
TEST(ScriptSniff, AFileThatCannotBeReadIsNoScript) {
  EXPECT_FALSE(FileLooksLikeScript("/nonexistent/flight.scr"));
}

} // namespace
