// formats::Source: one open per input, sniffed from its first bytes; a stream read once and no
// further than its bound.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"
#include "formats/Source.h"

namespace {

namespace fs = std::filesystem;

std::string Text(std::span<const std::uint8_t> bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// fread returns 0 at the end and on an error alike, so the text may be a cut one; a caller that
// cares asks ferror afterwards.
std::string ReadAll(std::FILE* in) {
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  return text;
}

class SourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = testsupport::MakeTempFolder("source");
    ASSERT_FALSE(dir.empty()) << "cannot make a scratch folder";
  }
  void TearDown() override { testsupport::RemoveFolder(dir.string()); }

  /// A pipe whose writer thread writes bytes (then closes), named as /proc/self/fd/N.
  fs::path Pipe(std::string bytes) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    readEnd = fds[0];
    // The writer has its own thread because a pipe holds a limited amount: a longer write would
    // block before the test got to read.
    writer = std::thread([fd = fds[1], bytes = std::move(bytes)] {
      for (std::size_t done = 0; done < bytes.size();) {
        // write may take only part of what it is given, so the loop goes on from done.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      // Readers see the end of the stream only once the write end is closed; left open, they would
      // wait for more.
      close(fd);
    });
    return "/proc/self/fd/" + std::to_string(readEnd);
  }
  /// Closes the pipe (its writer then ends) and waits for the writer.
  void EndPipe() {
    if (readEnd >= 0) close(readEnd);
    // With -1 here and the joinable test below, a second call, or one without a pipe, does
    // nothing.
    readEnd = -1;
    if (writer.joinable()) writer.join();
  }

  fs::path dir;
  int readEnd = -1;
  // Must be joined before Pipe assigns it again or the fixture is destroyed; a thread still
  // joinable then ends the program.
  std::thread writer;
};

TEST_F(SourceTest, ARegularFileIsReadThroughItsOneOpenWhateverHappensToItsName) {
  const std::string bytes = std::string(5000, 'a') + "tail";
  std::ofstream(dir / "scene.gltf", std::ios::binary) << bytes;
  auto source = formats::Source::Open(dir / "scene.gltf");
  ASSERT_TRUE(source) << source.error();
  EXPECT_FALSE(source->InMemory());
  EXPECT_EQ(Text(source->Head()), bytes.substr(0, formats::kHeadBytes));
  // Another file put in its place is not what the open reads.
  std::ofstream(dir / "other", std::ios::binary) << "other";
  // The rename gives the name to a 5-byte file; the first file's data lives on while it is open,
  // so Size below still gives 5004.
  fs::rename(dir / "other", dir / "scene.gltf");
  EXPECT_EQ(source->Size(), bytes.size());
  std::string tail(4, '\0');
  ASSERT_TRUE(source->ReadAt(5000, std::span(reinterpret_cast<std::uint8_t*>(tail.data()), tail.size())));
  EXPECT_EQ(tail, "tail");
  // Bytes 5002 to 5005 are asked for and the last is 5003: the read is refused whole, not cut to
  // two bytes.
  const auto past = source->ReadAt(5002, std::span(reinterpret_cast<std::uint8_t*>(tail.data()), tail.size()));
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message, "cannot read 4 bytes at offset 5002: the file holds 5004");
  // Both are made before either is read; with a shared offset, b would start at the end and come
  // back empty.
  auto a = source->Reader(), b = source->Reader();
  EXPECT_EQ(ReadAll(a.get()), bytes);
  EXPECT_EQ(ReadAll(b.get()), bytes) << "each reader has a position of its own";
}

TEST_F(SourceTest, AStreamIsSniffedFromItsFirstBytesAndReadOnceWithinItsBound) {
  const std::string bytes(3 * formats::kHeadBytes, 'x');
  auto source = formats::Source::Open(Pipe(bytes));
  ASSERT_TRUE(source) << source.error();
  EXPECT_TRUE(source->IsStream());
  EXPECT_EQ(source->Head().size(), formats::kHeadBytes);
  // The copy shares the stream with source, so what it reads here is also gone for source, as the
  // checks below show.
  formats::Source bounded = *source;
  const auto refused = bounded.Complete(2 * formats::kHeadBytes);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("goes on past"), std::string::npos) << refused.error();
  EXPECT_NE(refused.error().message.find("the most a scene read from a stream may hold; save it to a file"),
            std::string::npos)
      << refused.error();
  // Read once: what the stream held is gone.
  EXPECT_FALSE(formats::Source(*source).Complete());
  EXPECT_EQ(source->Reader(), nullptr);
  EndPipe();
}

TEST_F(SourceTest, AStreamIsReadWholeOnceItsFormatIsKnown) {
  // The odd 7 bytes keep the length from being a multiple of the head, so a short last piece must
  // be kept too.
  const std::string bytes = std::string(2 * formats::kHeadBytes + 7, 'y');
  auto source = formats::Source::Open(Pipe(bytes));
  ASSERT_TRUE(source) << source.error();
  ASSERT_TRUE(source->Complete());
  EXPECT_EQ(std::string(source->content->begin(), source->content->end()), bytes);
  // The pipe is drained by now, so the reader has to serve the bytes held in content, from the
  // first one.
  auto reader = source->Reader();
  EXPECT_EQ(ReadAll(reader.get()), bytes);
  EndPipe();

  // A stream shorter than the head is complete at once.
  auto shortOne = formats::Source::Open(Pipe("{}"));
  ASSERT_TRUE(shortOne);
  // Set without a call to Complete, since the two bytes end before the head is full.
  ASSERT_TRUE(shortOne->content);
  EXPECT_EQ(Text(shortOne->Head()), "{}");
  EndPipe();
}

TEST_F(SourceTest, AStreamReaderStopsAtItsBoundAndSaysSo) {
  auto source = formats::Source::Open(Pipe(std::string(5 * formats::kHeadBytes, 'z')));
  ASSERT_TRUE(source);
  // The bound counts from the start of the stream, head included: 10 bytes come after the head.
  auto reader = source->Reader(formats::kHeadBytes + 10);
  EXPECT_EQ(ReadAll(reader.get()).size(), formats::kHeadBytes + 10);
  // The error flag keeps a cut stream from passing for a whole one; StoppedAtLimit then names the
  // bound as the cause.
  EXPECT_TRUE(std::ferror(reader.get()));
  EXPECT_TRUE(source->StoppedAtLimit());
  EndPipe();
}

TEST_F(SourceTest, WhatCannotBeOpenedSaysWhy) {
  auto missing = formats::Source::Open(dir / "missing.gltf");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "cannot open '" + (dir / "missing.gltf").string() + "': No such file or directory");
  // POSIX lets a folder be opened for reading, so the refusal needs a check of its own and has its
  // own message.
  auto folder = formats::Source::Open(dir);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message, "'" + dir.string() + "' is a folder, not a scene file");
}

} // namespace
