// Sampled (scene file) controllers against values worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/scene/SampledControllers.h"
#include "tests/runtime_scene/Expect.h"

namespace runtime {
namespace {

using test::AxisAngle;
using test::Deg;
using test::ExpectNear;
using test::ExpectSameRotation;

const Point3 kZ(0.0f, 0.0f, 1.0f);

TEST(SampledPosition, LinearAndStepBetweenKeysAndHeldOutside) {
  const std::vector<TimeValue> times{0, 4800};
  const std::vector<Point3> values{{0.0f, 0.0f, 0.0f}, {10.0f, 20.0f, -40.0f}};
  SampledPositionController linear(Interpolation::Linear), step(Interpolation::Step);
  ASSERT_TRUE(linear.SetKeys(times, values));
  ASSERT_TRUE(step.SetKeys(times, values));

  // Tick 1200 is a quarter of the way to 4800, so the result is 0.25 times (10, 20, -40).
  ExpectNear(linear.Evaluate(1200), {2.5f, 5.0f, -10.0f});
  // A step track holds the earlier value up to the last tick before the next key and switches
  // exactly on that key's tick.
  ExpectNear(step.Evaluate(4799), values[0]);
  ExpectNear(step.Evaluate(4800), values[1]);
  for (auto* c : {&linear, &step}) {
    ExpectNear(c->Evaluate(-100), values[0]);
    ExpectNear(c->Evaluate(100000), values[1]);
  }
  EXPECT_EQ(linear.GetTimeRange(TIMERANGE_KEYS), Interval(0, 4800));
}

TEST(SampledFloat, CubicSplineScalesTangentsByTheKeyInterval) {
  // p(u) = h00 v0 + h10 dt b0 + h01 v1 + h11 dt a1; at u = 0.5: 0.5 v0 + 0.125 dt b0 + 0.5 v1 - 0.125 dt a1.
  struct Case {
    TimeValue end;
    float expected;
  };
  // A second has 4800 ticks and dt is in seconds. With v0 = 0, b0 = 1, v1 = 1 and a1 = 0, the
  // first case gives 0.125 * 1 + 0.5 = 0.625, and the doubled interval gives 0.125 * 2 + 0.5 =
  // 0.75.
  for (const Case& c : {Case{4800, 0.625f}, Case{9600, 0.75f}}) {
    SampledFloatController track(Interpolation::CubicSpline);
    const std::vector<TimeValue> times{0, c.end};
    // The first in-tangent (5) and the last out-tangent (7) border no interval. They are non-zero
    // so that using them by mistake would change the result.
    const std::vector<float> in{5.0f, 0.0f}, values{0.0f, 1.0f}, out{1.0f, 7.0f};
    ASSERT_TRUE(track.SetCubicKeys(times, in, values, out));
    EXPECT_NEAR(track.Evaluate(c.end / 2), c.expected, 1e-6f) << "interval " << c.end;
    EXPECT_FLOAT_EQ(track.Evaluate(c.end), 1.0f);
  }
}

TEST(SampledRotation, LinearIsShortestPathSlerp) {
  SampledRotationController track(Interpolation::Linear);
  const Quat quarter = AxisAngle(kZ, Deg(90.0f));
  // The second key is given as -q: the same rotation, the far way round as a 4-vector.
  const std::vector<Quat> values{Quat(), Quat(-quarter.x, -quarter.y, -quarter.z, -quarter.w)};
  const std::vector<TimeValue> times{0, 1000};
  ASSERT_TRUE(track.SetKeys(times, values));
  // The dot product of the two keys is negative, so one sign has to be flipped before
  // interpolating. Without the flip the midpoint would be 135 degrees the other way round instead
  // of 45.
  ExpectSameRotation(track.Evaluate(500), AxisAngle(kZ, Deg(45.0f)));
  ExpectSameRotation(track.Evaluate(250), AxisAngle(kZ, Deg(22.5f)));
}

TEST(SampledRotation, CubicSplineIsNormalized) {
  SampledRotationController track(Interpolation::CubicSpline);
  const Quat zero(0.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_TRUE(track.AppendCubicKey(0, zero, Quat(), zero));
  // The second key is a half turn about z. With zero tangents the curve is just h00 and h01
  // weighting the two keys, and those sums are shorter than unit length.
  ASSERT_TRUE(track.AppendCubicKey(4800, zero, Quat(0.0f, 0.0f, 1.0f, 0.0f), zero));
  // h00(0.25) = 0.84375, h01(0.25) = 0.15625: (0, 0, 0.15625, 0.84375), normalized.
  Quat expected(0.0f, 0.0f, 0.15625f, 0.84375f);
  expected.Normalize();
  const Quat q = track.Evaluate(1200);
  EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
  ExpectSameRotation(q, expected);
  // At the midpoint both weights are 0.5, so (0, 0, 0.5, 0.5) normalizes to a quarter turn about
  // z.
  ExpectSameRotation(track.Evaluate(2400), AxisAngle(kZ, Deg(90.0f)));
}

TEST(SampledController, KeysHandedOverInATableAreTheKeysCopiedFromASpan) {
  const std::vector<TimeValue> times{0, 2400, 4800};
  const std::vector<Quat> values{Quat(), AxisAngle(kZ, Deg(90.0f)), AxisAngle(kZ, Deg(200.0f))};
  SampledRotationController copied, handed;
  ASSERT_TRUE(copied.SetKeys(times, values));
  ASSERT_TRUE(handed.SetKeys(times, LargeTable<Quat>(values.begin(), values.end())));
  ASSERT_EQ(handed.NumKeys(), 3);
  // Exact equality is intended: both tracks must hold identical keys, so the same arithmetic gives
  // the same bits. The ticks lie before, on, between and after the keys.
  for (TimeValue t : {-10, 0, 700, 2400, 3000, 4800, 5000}) EXPECT_EQ(handed.Evaluate(t), copied.Evaluate(t)) << t;
  SampledRotationController cubic(Interpolation::CubicSpline);
  ASSERT_TRUE(cubic.SetKeys(times, LargeTable<Quat>(values.begin(), values.end())));
  EXPECT_EQ(cubic.InTangents().size(), 3u) << "a cubic track gets zero tangents";
}

TEST(SampledController, RefusesKeysThatDoNotIncrease) {
  SampledScaleController track;
  // Three times meet three values, so the repeated tick at index 2 is the only fault, and the
  // message has to name that key and its tick.
  const std::vector<TimeValue> times{0, 160, 160};
  const std::vector<Point3> values(3);
  const base::Status s = track.SetKeys(times, values);
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().message.find("key 2 at tick 160"), std::string::npos) << s.error().message;
  // Here the times do increase, and the refusal is for having two times but one value.
  EXPECT_FALSE(track.SetKeys(std::vector<TimeValue>{0, 1}, std::vector<Point3>(1)));
  // A table handed over is refused for the same faults.
  EXPECT_FALSE(track.SetKeys(times, LargeTable<Point3>(3)));
  EXPECT_FALSE(track.SetKeys(std::vector<TimeValue>{0, 1}, LargeTable<Point3>(1)));
  // None of the refused calls may leave part of its keys behind.
  EXPECT_EQ(track.NumKeys(), 0);
  ASSERT_TRUE(track.AppendKey(10, {}));
  EXPECT_FALSE(track.AppendKey(10, {}));
  // Tick 20 would be a valid next key, so the refusal is due to the track's default linear
  // interpolation.
  EXPECT_FALSE(track.AppendCubicKey(20, {}, {}, {})) << "tangents on a linear track";
}

TEST(SampledController, WithoutKeysGivesItsConstant) {
  // The constant of a fresh track is the neutral value of its kind: one for scale, zero for
  // position and no turn for rotation.
  EXPECT_EQ(SampledScaleController().Evaluate(5), Point3(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(SampledPositionController().Evaluate(5), Point3());
  EXPECT_EQ(SampledRotationController().Evaluate(5), Quat());
  EXPECT_EQ(SampledFloatController().GetTimeRange(TIMERANGE_KEYS), Interval());
}

TEST(SampledController, SetValueKeysInAnimateModeAndOffsetsOtherwise) {
  SampledFloatController track;
  track.SetValue(0, 3.0f, false);
  EXPECT_EQ(track.NumKeys(), 0);
  EXPECT_FLOAT_EQ(track.Evaluate(100), 3.0f);

  track.SetValue(200, 4.0f, true);
  // The key at 100 is set after the one at 200, so a key has to be inserted in time order rather
  // than appended.
  track.SetValue(100, 2.0f, true);
  track.SetValue(200, 6.0f, true); // replaces the key at 200
  ASSERT_EQ(track.NumKeys(), 2);
  EXPECT_EQ(track.KeyTime(0), 100);
  // Halfway between 2 at tick 100 and 6 at tick 200; the replaced value 4 at tick 200 would have
  // given 3.
  EXPECT_FLOAT_EQ(track.Evaluate(150), 4.0f);

  // The track gives 4 at tick 150 and 5 is asked for, so the difference of 1 is added to both
  // keys: 2 becomes 3 and 6 becomes 7. The time only selects where the difference is measured.
  track.SetValue(150, 5.0f, false); // the whole track moves up by 1
  EXPECT_FLOAT_EQ(track.Evaluate(100), 3.0f);
  EXPECT_FLOAT_EQ(track.Evaluate(200), 7.0f);
}

TEST(SampledRotation, OffsetTurnsTheWholeTrackBeforeItsRotation) {
  SampledRotationController track;
  ASSERT_TRUE(track.AppendKey(0, Quat()));
  ASSERT_TRUE(track.AppendKey(100, AxisAngle(kZ, Deg(90.0f))));
  const Quat x90 = AxisAngle({1.0f, 0.0f, 0.0f}, Deg(90.0f));
  // The track gives no turn at tick 0, so the offset is x90 itself. It is multiplied in on the
  // left of every key, and since turns about x and z do not commute, the check at tick 100 would
  // catch the wrong order.
  track.SetValue(0, x90, false);
  ExpectSameRotation(track.Evaluate(0), x90);
  ExpectSameRotation(track.Evaluate(100), x90 * AxisAngle(kZ, Deg(90.0f)));
}

} // namespace
} // namespace runtime
