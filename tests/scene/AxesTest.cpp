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

} // namespace
