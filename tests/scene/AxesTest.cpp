// The table of world frames: points change exactly, rotations agree with the points, and every
// row goes there and back.
#include <gtest/gtest.h>

#include <cmath>

#include "host/geometry/Matrix3.h"
#include "scene/Axes.h"

namespace {

using scene::WorldAxes;

/// v rotated by q (Hamilton, column vectors), through the host's matrix of q.
Point3 Rotate(const Quat& q, const Point3& v) {
  Matrix3 m;
  q.MakeMatrix(m);
  return v * m;
}

TEST(WorldAxes, YUpPointsAreThePermutation) {
  EXPECT_EQ(scene::kYUp.PointToHost(1, 2, 3), Point3(1.0f, -3.0f, 2.0f));
  float back[3];
  scene::kYUp.PointFromHost(Point3(1.0f, -3.0f, 2.0f), back);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[1], 2);
  EXPECT_EQ(back[2], 3);
}

TEST(WorldAxes, PermutationGivesTheTableRow) {
  const auto yUp = scene::AxesFromPermutation({0, 2, 1}, {1, -1, 1});
  ASSERT_TRUE(yUp);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(yUp->rotation[i], scene::kYUp.rotation[i], 1e-15) << i;
  EXPECT_FALSE(scene::AxesFromPermutation({0, 2, 1}, {1, 1, 1}));  // mirrors the world
  EXPECT_FALSE(scene::AxesFromPermutation({0, 0, 1}, {1, 1, 1}));  // not a permutation
}

// A rotation changed to the host's frame turns host points as the file rotation turns file points.
TEST(WorldAxes, RotationsAgreeWithPoints) {
  const Quat fileTurn(0.2f, -0.4f, 0.1f, 0.888819f);  // close to unit
  for (const auto& [from, sign] : {std::pair{std::array{0, 2, 1}, std::array{1, -1, 1}},
                                   std::pair{std::array{2, 0, 1}, std::array{1, 1, 1}},
                                   std::pair{std::array{1, 0, 2}, std::array{-1, 1, 1}}}) {
    const auto axes = scene::AxesFromPermutation(from, sign);
    ASSERT_TRUE(axes);
    const Quat hostTurn = axes->RotationToHost(fileTurn.x, fileTurn.y, fileTurn.z, fileTurn.w);
    // A root node's world rotation: a local direction turned into the file's world, then changed
    // to the host's, is the local direction turned by the host rotation.
    const Point3 local(0.3f, 0.5f, -0.8f);
    const Point3 inFile = Rotate(fileTurn, local);
    const Point3 expected = axes->PointToHost(inFile.x, inFile.y, inFile.z);
    const Point3 got = Rotate(hostTurn, local);
    EXPECT_NEAR(got.x, expected.x, 1e-6);
    EXPECT_NEAR(got.y, expected.y, 1e-6);
    EXPECT_NEAR(got.z, expected.z, 1e-6);
    float back[4];
    axes->RotationFromHost(hostTurn, back);
    EXPECT_NEAR(back[0], fileTurn.x, 1e-6);
    EXPECT_NEAR(back[1], fileTurn.y, 1e-6);
    EXPECT_NEAR(back[2], fileTurn.z, 1e-6);
    EXPECT_NEAR(back[3], fileTurn.w, 1e-6);
  }
}

// A root transform that only turns and scales the world composes with the world below it: the
// composed frame takes a file point where the root, then the world, would.
TEST(WorldFrame, ARootAxisMapComposesBelowTheWorld) {
  // The root a Z-up file gets in a Y-up world: (x, y, z) to (x, z, -y), column vectors.
  const float zUpToYUp[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
  const auto root = scene::AxisMapOf(zUpToYUp, {0, 0, 0});
  ASSERT_TRUE(root);
  const auto zUp = scene::Compose(scene::WorldFrame{scene::kYUp}, *root);
  ASSERT_TRUE(zUp);
  EXPECT_EQ(zUp->axes.from, (std::array{0, 1, 2}));
  EXPECT_EQ(zUp->axes.sign, (std::array{1, 1, 1}));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(zUp->axes.rotation[i], 0.0, 1e-15) << i;
  EXPECT_EQ(zUp->PointToHost(1, 2, 3), Point3(1.0f, 2.0f, 3.0f));

  // Centimetres moved by (100, 200, 300) file units below a Y-up world in metres.
  const float centimetres[3][3] = {{0.01f, 0, 0}, {0, 0.01f, 0}, {0, 0, 0.01f}};
  const auto moved = scene::AxisMapOf(centimetres, {100, 200, 300});
  ASSERT_TRUE(moved);
  const auto world = scene::Compose(scene::WorldFrame{scene::kYUp, 2.0, {1, 1, 1}}, *moved);
  ASSERT_TRUE(world);
  const Point3 p = world->PointToHost(50, 0, -25);  // the root's (100.5, 200, 299.75)
  EXPECT_NEAR(p.x, 2.0 * 100.5 + 1, 1e-4);
  EXPECT_NEAR(p.y, 2.0 * -299.75 + 1, 1e-4);
  EXPECT_NEAR(p.z, 2.0 * 200 + 1, 1e-4);

  const float mirror[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const auto mirrored = scene::AxisMapOf(mirror, {0, 0, 0});
  ASSERT_TRUE(mirrored);
  EXPECT_FALSE(scene::Compose(scene::WorldFrame{}, *mirrored));
}

// What is more than an axis change stays in the root node's transform.
TEST(WorldFrame, OnlyPermutationsWithOneUniformScaleAreAxisMaps) {
  const float nan = std::nanf("");
  const struct {
    const char* why;
    float rows[3][3];
    std::array<float, 3> t;
  } cases[] = {
      {"a turn about Z by 30 degrees", {{0.866f, -0.5f, 0}, {0.5f, 0.866f, 0}, {0, 0, 1}}, {0, 0, 0}},
      {"a scale of 2 along x only", {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
      {"a flattened axis", {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 0, 0}},
      {"an infinite term", {{INFINITY, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
      {"a translation that is not a number", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, nan, 0}},
  };
  for (const auto& c : cases) EXPECT_FALSE(scene::AxisMapOf(c.rows, c.t)) << c.why;
  const float swapped[3][3] = {{0, 3, 0}, {0, 0, -3}, {3, 0, 1e-7f}};
  const auto map = scene::AxisMapOf(swapped, {1, 2, 3});
  ASSERT_TRUE(map);
  EXPECT_EQ(map->from, (std::array{1, 2, 0}));
  EXPECT_EQ(map->sign, (std::array{1, -1, 1}));
  EXPECT_EQ(map->scale, 3.0);
}

} // namespace
