// The reply from the reading child: a description comes back whole, and bytes that are not one
// whole reply (a child that died while writing, a garbled count) are an Error, never a crash or
// an allocation of what a count claims.
#include <cstring>

#include <gtest/gtest.h>

#include "AssimpTestSupport.h"
#include "formats/assimp/DescriptionWire.h"

namespace assimptest {
namespace {

// Floating-point fields are compared exactly, since the round trip must not change a value. Each
// size is asserted before its loop because b is indexed by a's count. A failed ASSERT leaves only
// this helper, not the calling test, so nothing that depends on a match should follow the call.
void ExpectSame(const scene::SceneDescription& a, const scene::SceneDescription& b) {
  EXPECT_EQ(a.framesPerSecond, b.framesPerSecond);
  EXPECT_EQ(a.animationRange.Start(), b.animationRange.Start());
  EXPECT_EQ(a.animationRange.End(), b.animationRange.End());
  ASSERT_EQ(a.nodes.size(), b.nodes.size());
  for (std::size_t i = 0; i < a.nodes.size(); ++i) {
    const auto &x = a.nodes[i], &y = b.nodes[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.sourceIndex, y.sourceIndex);
    EXPECT_EQ(x.parent, y.parent);
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.camera, y.camera);
    EXPECT_EQ(x.translation, y.translation);
    EXPECT_EQ(x.rotation, y.rotation);
    EXPECT_EQ(x.scale, y.scale);
  }
  ASSERT_EQ(a.cameras.size(), b.cameras.size());
  for (std::size_t i = 0; i < a.cameras.size(); ++i) {
    EXPECT_EQ(a.cameras[i].sourceIndex, b.cameras[i].sourceIndex);
    EXPECT_EQ(a.cameras[i].perspective, b.cameras[i].perspective);
    EXPECT_EQ(a.cameras[i].fov, b.cameras[i].fov);
    EXPECT_EQ(a.cameras[i].aspect, b.cameras[i].aspect);
    EXPECT_EQ(a.cameras[i].targetDistance, b.cameras[i].targetDistance);
    EXPECT_EQ(a.cameras[i].angleSource, b.cameras[i].angleSource);
  }
  ASSERT_EQ(a.meshes.size(), b.meshes.size());
  for (std::size_t i = 0; i < a.meshes.size(); ++i) {
    EXPECT_EQ(a.meshes[i].node, b.meshes[i].node);
    EXPECT_EQ(a.meshes[i].positions, b.meshes[i].positions);
    EXPECT_EQ(a.meshes[i].indices, b.meshes[i].indices);
  }
  ASSERT_EQ(a.tracks.size(), b.tracks.size());
  for (std::size_t i = 0; i < a.tracks.size(); ++i) {
    const auto &x = a.tracks[i], &y = b.tracks[i];
    EXPECT_EQ(x.target, y.target);
    EXPECT_EQ(x.node, y.node);
    EXPECT_EQ(x.camera, y.camera);
    EXPECT_EQ(x.interpolation, y.interpolation);
    EXPECT_EQ(x.ticks, y.ticks);
    // Compared inside EXPECT_TRUE so that a mismatch prints the track's origin rather than both
    // value lists.
    EXPECT_TRUE(x.values == y.values) << x.origin;
    EXPECT_EQ(x.origin, y.origin);
  }
  EXPECT_EQ(a.warnings, b.warnings);
}

TEST(DescriptionWire, CarriesADescriptionWhole) {
  formats::ReadOptions withMeshes;
  // Asks for geometry so that the mesh loop of ExpectSame has something to compare.
  withMeshes.meshes = true;
  auto d = ReadFixture("scene.fbx", withMeshes);
  ASSERT_TRUE(d.ok()) << d.error();
  ASSERT_EQ(d->meshes.size(), 1u);  // the ground
  auto back = assimp::DecodeOutcome(assimp::EncodeOutcome(d));
  ASSERT_TRUE(back.ok()) << back.error();
  ExpectSame(*d, *back);
}

TEST(DescriptionWire, CarriesAnErrorWithItsContext) {
  const base::Result<scene::SceneDescription> failed = base::Error{"key 3 is not finite", "x.fbx"};
  auto back = assimp::DecodeOutcome(assimp::EncodeOutcome(failed));
  ASSERT_FALSE(back.ok());
  // A damaged reply also decodes to an Error, so the failed result alone proves little; the exact
  // text shows that this error is the one that was sent.
  EXPECT_EQ(back.error().message, "key 3 is not finite");
  EXPECT_EQ(back.error().context, "x.fbx");
}

TEST(DescriptionWire, EveryCutShortReplyIsDamaged) {
  auto d = ReadFixture("pivot-rotation-pivot.fbx");
  ASSERT_TRUE(d.ok()) << d.error();
  const std::vector<std::uint8_t> whole = assimp::EncodeOutcome(d);
  // The lengths run from 0, an empty reply, to one byte short of the whole.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    auto back = assimp::DecodeOutcome(std::span(whole.data(), n));
    ASSERT_FALSE(back.ok()) << n;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(back.error().message.rfind("the reader's reply is damaged", 0), 0u) << back.error();
  }
}

// A count that claims more than the reply holds, and indices that point nowhere.
TEST(DescriptionWire, GarbledCountsAndIndicesAreDamaged) {
  auto d = ReadFixture("pivot-rotation-pivot.fbx");
  ASSERT_TRUE(d.ok()) << d.error();
  const std::vector<std::uint8_t> whole = assimp::EncodeOutcome(d);
  // This is 25, so the 64-bit count fills bytes 25 to 32. The sum must follow any change to the
  // fields written before it, or the loop garbles something else.
  const std::size_t nodeCount = 8 + 1 + 4 * 4;  // magic, kind, rate (frames, seconds) and range
  // 2^62 elements of 4 bytes come to 2^64, which wraps to 0 in 64 bits, so a size check that
  // multiplies could pass it. 100000 is small enough to allocate, so only comparing it with the
  // bytes left exposes it.
  for (std::uint64_t bad : {std::uint64_t{1} << 62, std::uint64_t{1} << 40, std::uint64_t{100000}}) {
    std::vector<std::uint8_t> garbled = whole;
    // Offset 25 is not aligned for a 64-bit integer, hence the byte copy.
    std::memcpy(&garbled[nodeCount], &bad, sizeof bad);
    EXPECT_FALSE(assimp::DecodeOutcome(garbled).ok()) << bad;
  }
  // From here the bytes are properly encoded and only the content is wrong. Each case starts again
  // from *d, so it holds a single fault.
  scene::SceneDescription pointsNowhere = *d;
  pointsNowhere.tracks[0].node = 99;
  EXPECT_FALSE(assimp::DecodeOutcome(assimp::EncodeOutcome(pointsNowhere)).ok());
  pointsNowhere = *d;
  // No node comes before node 0, so parent 3 is either a later node or none at all.
  pointsNowhere.nodes[0].parent = 3;
  EXPECT_FALSE(assimp::DecodeOutcome(assimp::EncodeOutcome(pointsNowhere)).ok());
  pointsNowhere = *d;
  // Leaves the track one value short: its two ticks now have a single value.
  pointsNowhere.tracks[0].values.pop_back();
  EXPECT_FALSE(assimp::DecodeOutcome(assimp::EncodeOutcome(pointsNowhere)).ok());
  pointsNowhere = *d;
  scene::MeshGeometry beyond;  // a corner beyond its one vertex
  // Node 0 exists and three indices make a whole triangle, which leaves index 1 as the only fault.
  beyond.node = 0;
  beyond.positions = {Point3(0.0f, 0.0f, 0.0f)};
  beyond.indices = {0, 0, 1};
  pointsNowhere.meshes.push_back(beyond);
  EXPECT_FALSE(assimp::DecodeOutcome(assimp::EncodeOutcome(pointsNowhere)).ok());
}

} // namespace
} // namespace assimptest
