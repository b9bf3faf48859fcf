// The file handed to assimp from memory and let go of once assimp has taken it whole: a look at its
// first bytes keeps it, the read of the whole lets it go once, and nothing is read after that.
#include <cstdint>
#include <vector>

#include <assimp/IOStream.hpp>
#include <gtest/gtest.h>

#include "formats/assimp/ReleasedInput.h"

namespace assimptest {
namespace {

struct Opened {
  assimp::ReleasedInput& input;
  Assimp::IOStream* stream;
  ~Opened() {
    if (stream) input.Close(stream);
  }
};

TEST(ReleasedInput, IsLetGoOfOnceReadWhole) {
  std::vector<std::uint8_t> bytes(100000, 7);
  int released = 0;
  assimp::ReleasedInput input(bytes, [&] { ++released; });
  const std::string name = assimp::ReleasedInput::Name("fbx");
  EXPECT_TRUE(input.Exists(name.c_str()));
  EXPECT_FALSE(input.Exists("texture.png"));
  EXPECT_EQ(input.Open("texture.png"), nullptr);

  std::vector<std::uint8_t> into(bytes.size());
  {
    const Opened look{input, input.Open(name.c_str())};
    ASSERT_NE(look.stream, nullptr);
    EXPECT_EQ(look.stream->Read(into.data(), 1, 200), 200u);  // a reader's look at the first bytes
  }
  EXPECT_EQ(released, 0);
  {
    const Opened whole{input, input.Open(name.c_str())};
    ASSERT_NE(whole.stream, nullptr);
    EXPECT_EQ(whole.stream->FileSize(), bytes.size());
    EXPECT_EQ(whole.stream->Read(into.data(), 1, into.size()), bytes.size());
    EXPECT_EQ(into, bytes);
    EXPECT_EQ(released, 1);
    ASSERT_EQ(whole.stream->Seek(0, aiOrigin_SET), aiReturn_SUCCESS);
    EXPECT_EQ(whole.stream->Read(into.data(), 1, 10), 0u);  // the bytes are gone
  }
  EXPECT_EQ(input.Open(name.c_str()), nullptr);
  EXPECT_EQ(released, 1);
}

// A small file is read whole by the look at its first bytes: it stays.
TEST(ReleasedInput, KeepsASmallFile) {
  std::vector<std::uint8_t> bytes(150, 1);
  int released = 0;
  assimp::ReleasedInput input(bytes, [&] { ++released; });
  const std::string name = assimp::ReleasedInput::Name("fbx");
  for (int i = 0; i < 2; ++i) {
    const Opened whole{input, input.Open(name.c_str())};
    ASSERT_NE(whole.stream, nullptr);
    std::vector<std::uint8_t> into(bytes.size());
    EXPECT_EQ(whole.stream->Read(into.data(), 1, into.size()), bytes.size());
  }
  EXPECT_EQ(released, 0);
}

} // namespace
} // namespace assimptest
