// The format's read as the tool calls it: in the bounded child, from a path or from bytes already
// read, with the child's faults and the file's own told apart.
#include <gtest/gtest.h>

#include "AssimpTestSupport.h"
#include "formats/assimp/AssimpFormat.h"

namespace assimptest {
namespace {

// The first field is 256 shifted left by 20, 268435456 bytes. The MemoryBomb case below expects
// "limit 256 MiB" in its message, so the two must change together.
assimp::ChildLimits Small() { return {std::uint64_t{256} << 20, 10, 20}; }

// Reads one fixture twice, through the child and through ReadFixture, so whatever is lost or
// altered on the way back from the child shows as a difference between the two descriptions.
TEST(ReadBounded, GivesTheDescriptionReadInProcessAndTheFileItCameFrom) {
  const fs::path path = Fixture("scene.fbx");
  auto file = assimp::ReadBounded({path, std::nullopt}, assimp::FileKind::Fbx, {}, Small());
  ASSERT_TRUE(file.ok()) << file.error();
  auto direct = ReadFixture("scene.fbx");
  ASSERT_TRUE(direct.ok()) << direct.error();
  EXPECT_EQ((*file)->path, path);
  EXPECT_EQ((*file)->files, std::vector<fs::path>{path});
  const scene::SceneDescription& d = (*file)->description;
  // Stops the test on a mismatch, because the loop indexes both lists by the size of the first.
  ASSERT_EQ(d.nodes.size(), direct->nodes.size());
  for (std::size_t i = 0; i < d.nodes.size(); ++i) {
    EXPECT_EQ(d.nodes[i].name, direct->nodes[i].name);
    EXPECT_EQ(d.nodes[i].rotation, direct->nodes[i].rotation);
  }
  ASSERT_EQ(d.tracks.size(), direct->tracks.size());
  // Compared inside EXPECT_TRUE, so a failure reports the expression as false without printing the
  // values.
  for (std::size_t i = 0; i < d.tracks.size(); ++i) EXPECT_TRUE(d.tracks[i].values == direct->tracks[i].values);
  EXPECT_EQ(d.warnings, direct->warnings);
}

TEST(ReadBounded, ReadsBytesAlreadyReadAndListsNoFile) {
  // With bytes given, "-" takes the place of a path; the FromStandardInput case shows errors then
  // naming "standard input".
  auto file = assimp::ReadBounded({"-", ReadBytes(Fixture("camera-only.dae"))}, assimp::FileKind::Collada, {}, Small());
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_TRUE((*file)->files.empty());
  EXPECT_EQ((*file)->description.cameras.size(), 1u);
}

struct Case {
  const char* name;
  formats::Source source;
  assimp::FileKind kind;
  // A std::string, unlike name, because most messages are built at run time around the fixture's
  // full path.
  std::string message;
};

class ReadBoundedRefusal : public ::testing::TestWithParam<Case> {};

TEST_P(ReadBoundedRefusal, SaysWhy) {
  auto file = assimp::ReadBounded(GetParam().source, GetParam().kind, {}, Small());
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error().What(), GetParam().message);
}

// Messages are matched whole, so any rewording must be repeated here. Each name becomes part of a
// test's name: keep it unique, with letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadBoundedRefusal,
    ::testing::Values(
        Case{"MemoryBomb", {Fixture("memory-bomb.dae"), std::nullopt}, assimp::FileKind::Collada,
             "'" + Fixture("memory-bomb.dae").string() + "' could not be read: the reader ran out of memory (limit 256 MiB)"},
        Case{"Missing", {Fixture("missing.fbx"), std::nullopt}, assimp::FileKind::Fbx,
             "cannot open '" + Fixture("missing.fbx").string() + "': No such file or directory"},
        Case{"Folder", {Fixture(""), std::nullopt}, assimp::FileKind::Fbx, "'" + Fixture("").string() + "' is a folder, not a scene file"},
        Case{"FromStandardInput", {"-", Bytes("; FBX 7.4.0 project file\nnot fbx {")}, assimp::FileKind::Fbx,
             "standard input could not be read: FBX-Parser (TOK_DATA, line 2, col 4) unexpected token, expected TOK_KEY"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace assimptest
