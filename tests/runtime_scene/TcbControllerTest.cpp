// The keyed TCB controllers: Kochanek-Bartels evaluation, relative rotation keys, key table.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <memory>
#include <vector>

#include "host/geometry/Matrix3.h"
#include "runtime/scene/KeySearch.h"
#include "runtime/scene/TcbControllers.h"
#include "runtime/scene/TcbSpline.h"
#include "tests/runtime_scene/Expect.h"

namespace runtime {
namespace {

using test::AxisAngle;
using test::Deg;
using test::ExpectNear;
using test::ExpectSameRotation;

const Point3 kX(1.0f, 0.0f, 0.0f), kZ(0.0f, 0.0f, 1.0f);

TcbKey FloatKey(TimeValue t, float v, float tension = 0.0f, float continuity = 0.0f, float bias = 0.0f) {
  TcbKey k;
  k.time = t;
  k.value = v;
  k.tension = tension;
  k.continuity = continuity;
  k.bias = bias;
  return k;
}

void Fill(KeyInterface& keys, const std::vector<TcbKey>& table) {
  keys.SetNumKeys(static_cast<int>(table.size()));
  for (int i = 0; i < static_cast<int>(table.size()); ++i) keys.SetKey(i, table[i]);
  keys.SortKeys();
}

// Keys 0, 1, 4, 9 at ticks 0, 100, 200, 300. With zero parameters the interior tangents are
// Catmull-Rom's: at key 1 (4 - 0) / 2 = 2, at key 2 (9 - 1) / 2 = 4; the first key's natural
// tangent is (3 * 1 - 2) / 2 = 0.5.
std::vector<TcbKey> Squares() { return {FloatKey(0, 0.0f), FloatKey(100, 1.0f), FloatKey(200, 4.0f), FloatKey(300, 9.0f)}; }

TEST(TcbFloat, ZeroParametersPassThroughKeysWithCatmullRomTangents) {
  TcbFloatController track;
  Fill(track, Squares());
  for (const TcbKey& k : Squares()) EXPECT_FLOAT_EQ(track.Evaluate(k.time), k.value);
  // Hermite at u = 0.5: 0.5 p0 + 0.125 m0 + 0.5 p1 - 0.125 m1.
  EXPECT_FLOAT_EQ(track.Evaluate(150), 0.5f * 1 + 0.125f * 2 + 0.5f * 4 - 0.125f * 4);
  EXPECT_FLOAT_EQ(track.Evaluate(50), 0.125f * 0.5f + 0.5f * 1 - 0.125f * 2);
  EXPECT_FLOAT_EQ(track.Evaluate(-10), 0.0f);
  EXPECT_FLOAT_EQ(track.Evaluate(400), 9.0f);
}

TEST(TcbFloat, KeyParametersShapeTheOutgoingTangent) {
  // Key 1's outgoing tangent (1-t)(1+c)(1+b)/2 * 1 + (1-t)(1-c)(1-b)/2 * 3, at u = 0.5 of [1, 2].
  struct Case {
    float tension, continuity, bias, outgoing;
  };
  const Case cases[] = {{0, 0, 0, 2}, {1, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, -1, 3}, {0, 1, 0, 1}, {0, -1, 0, 3}};
  for (const Case& c : cases) {
    std::vector<TcbKey> keys = Squares();
    keys[1] = FloatKey(100, 1.0f, c.tension, c.continuity, c.bias);
    TcbFloatController track;
    Fill(track, keys);
    EXPECT_FLOAT_EQ(track.Evaluate(150), 0.5f * 1 + 0.125f * c.outgoing + 0.5f * 4 - 0.125f * 4)
        << "t " << c.tension << " c " << c.continuity << " b " << c.bias;
  }
}

TEST(TcbFloat, UnevenSpacingKeepsLinearDataLinear) {
  TcbFloatController track;
  Fill(track, {FloatKey(0, 0.0f), FloatKey(100, 1.0f), FloatKey(300, 3.0f)});
  for (TimeValue t : {25, 50, 150, 200, 250}) EXPECT_NEAR(track.Evaluate(t), t / 100.0f, 1e-5f) << t;
}

TEST(TcbFloat, TwoKeysAreAStraightLine) {
  TcbFloatController track;
  Fill(track, {FloatKey(0, 2.0f), FloatKey(400, 6.0f)});
  EXPECT_FLOAT_EQ(track.Evaluate(100), 3.0f);
}

TEST(TcbFloat, EaseOutRemapsTheSegment) {
  std::vector<TcbKey> keys = Squares();
  keys[1].easeOut = 1.0f; // u' = u^2 on [1, 2]: 0.25 at the middle
  TcbFloatController track;
  Fill(track, keys);
  const float u = 0.25f, u2 = u * u, u3 = u2 * u;
  const float expected = (2 * u3 - 3 * u2 + 1) * 1 + (u3 - 2 * u2 + u) * 2 + (-2 * u3 + 3 * u2) * 4 + (u3 - u2) * 4;
  EXPECT_FLOAT_EQ(track.Evaluate(150), expected);
}

TEST(TcbPosition, InterpolatesEachComponent) {
  TcbPositionController track;
  std::vector<TcbKey> keys(4);
  const float ys[] = {0, 1, 4, 9};
  for (int i = 0; i < 4; ++i) {
    keys[i].time = i * 160;
    keys[i].point = Point3(static_cast<float>(i), ys[i], -2.0f);
  }
  Fill(track, keys);
  ExpectNear(track.Evaluate(240), {1.5f, 2.25f, -2.0f});
  ExpectNear(track.Evaluate(320), {2.0f, 4.0f, -2.0f});
}

TEST(TcbKeys, TableReplacesSortsStablyAndReportsItsSpan) {
  TcbFloatController track;
  KeyInterface* keys = track.GetKeyInterface();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(track.GetTimeRange(TIMERANGE_KEYS), Interval());
  keys->SetNumKeys(3);
  keys->SetKey(0, FloatKey(300, 3.0f));
  keys->SetKey(1, FloatKey(100, 1.0f));
  keys->SetKey(2, FloatKey(300, 4.0f));
  keys->SetKey(3, FloatKey(0, 99.0f)); // out of range: ignored
  keys->SortKeys();
  TcbKey k;
  keys->GetKey(0, &k);
  EXPECT_EQ(k.time, 100);
  keys->GetKey(1, &k);
  EXPECT_EQ(k.value, 3.0f) << "equal times keep their order";
  keys->GetKey(2, &k);
  EXPECT_EQ(k.value, 4.0f);
  EXPECT_EQ(track.GetTimeRange(TIMERANGE_KEYS), Interval(100, 300));

  keys->SetKey(0, FloatKey(500, 5.0f)); // unsorted again: evaluation and ranges sort first
  EXPECT_EQ(track.GetTimeRange(TIMERANGE_KEYS), Interval(300, 500));
  keys->SetNumKeys(-1);
  EXPECT_EQ(keys->GetNumKeys(), 0);
}

// Keys hold their parameters only once one differs from the defaults; either way a key reads
// back what was set and moves with its parameters when sorted, and the curve is the one the
// same parameters give when every key stores its own.
TEST(TcbKeys, SparseParametersReadBackAndEvaluateAsWhenEveryKeyHasThem) {
  TcbKey shaped = FloatKey(200, 4.0f, 0.5f, -0.25f, -0.0f);
  shaped.flags = 0x10;
  shaped.easeIn = 0.75f;
  shaped.easeOut = 0.125f;
  shaped.rotation = AngAxis(kZ, Deg(30.0f));
  // Unsorted, so that the sort has to carry the one shaped key's parameters to index 2.
  std::vector<TcbKey> table = {shaped, FloatKey(300, 9.0f), FloatKey(0, 0.0f), FloatKey(100, 1.0f), FloatKey(400, 2.0f)};
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].time != shaped.time) table[i].rotation = AngAxis(kX, Deg(10.0f + 5.0f * static_cast<float>(i)));
  }
  std::vector<TcbKey> dense = table; // every key's flags differ from the defaults
  for (TcbKey& k : dense) k.flags |= 0x100;

  TcbFloatController sparseFloat, denseFloat;
  TcbRotationController sparseRotation, denseRotation;
  Fill(sparseFloat, table);
  Fill(denseFloat, dense);
  Fill(sparseRotation, table);
  Fill(denseRotation, dense);
  EXPECT_FALSE(sparseFloat.Params().AllDefault());

  for (KeyInterface* keys : {static_cast<KeyInterface*>(&sparseFloat), static_cast<KeyInterface*>(&sparseRotation)}) {
    ASSERT_EQ(keys->GetNumKeys(), 5);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      TcbKey k;
      keys->GetKey(i, &k);
      EXPECT_EQ(k.time, 100 * i);
      const TcbKey want = i == 2 ? shaped : TcbKey{};
      EXPECT_EQ(k.flags, want.flags);
      EXPECT_EQ(k.tension, want.tension);
      EXPECT_EQ(k.continuity, want.continuity);
      EXPECT_EQ(k.bias, want.bias);
      EXPECT_EQ(std::signbit(k.bias), i == 2) << "-0 is kept, not taken for the default";
      EXPECT_EQ(k.easeIn, want.easeIn);
      EXPECT_EQ(k.easeOut, want.easeOut);
    }
  }
  for (TimeValue t = -20; t <= 420; t += 7) {
    SCOPED_TRACE(t);
    EXPECT_EQ(sparseFloat.Evaluate(t), denseFloat.Evaluate(t));
    const Quat a = sparseRotation.Evaluate(t), b = denseRotation.Evaluate(t);
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w);
  }

  // A key made by SetValue, and keys added by SetNumKeys, come with the defaults; the others
  // keep theirs.
  sparseFloat.SetValue(250, 5.0f, true);
  sparseFloat.GetKeyInterface()->SetNumKeys(7);
  TcbKey k;
  sparseFloat.GetKeyInterface()->GetKey(2, &k);
  EXPECT_EQ(k.tension, 0.5f);
  EXPECT_EQ(k.flags, 0x10u);
  for (int i : {3, 6}) {
    sparseFloat.GetKeyInterface()->GetKey(i, &k);
    EXPECT_EQ(k.flags, 0u);
    EXPECT_EQ(k.tension, 0.0f);
    EXPECT_EQ(k.easeIn, 0.0f);
  }
  sparseFloat.GetKeyInterface()->GetKey(3, &k);
  EXPECT_EQ(k.time, 250);
}

TEST(TcbKeys, HiddenKeyInterfaceIsAFaultSeam) {
  TcbPositionController track;
  track.SetKeyInterfaceHidden(true);
  EXPECT_EQ(track.GetKeyInterface(), nullptr);
  EXPECT_EQ(track.GetInterface(0x1234), nullptr);
  track.SetKeyInterfaceHidden(false);
  EXPECT_EQ(track.GetKeyInterface(), static_cast<KeyInterface*>(&track));
}

TcbKey RotationKey(TimeValue t, const Point3& axis, float degrees) {
  TcbKey k;
  k.time = t;
  k.rotation = AngAxis(axis, Deg(degrees));
  return k;
}

TEST(TcbRotation, RelativeKeysAccumulateInOrder) {
  // As the importer builds them: key i's rotation takes key i-1's orientation on, so the
  // orientation after key 1 is M0 * M1 (M0 acts first on a row vector).
  TcbRotationController track;
  Fill(track, {RotationKey(0, kZ, 90.0f), RotationKey(160, kX, 90.0f)});
  const Matrix3 expected = RotAngleAxisMatrix(kZ, Deg(90.0f)) * RotAngleAxisMatrix(kX, Deg(90.0f));
  ExpectNear(track.Evaluate(160).ToMatrix(), expected);
  ExpectNear(track.AbsoluteKey(1).ToMatrix(), expected);
  // By hand: x goes to y under the first quarter turn about z, then to z under the one about x.
  ExpectNear(kX * track.Evaluate(160).ToMatrix(), kZ);
  ExpectNear(kX * track.Evaluate(0).ToMatrix(), {0.0f, 1.0f, 0.0f});
  // Two keys: a slerp between the two orientations.
  ExpectSameRotation(track.Evaluate(80), Slerp(track.AbsoluteKey(0), track.AbsoluteKey(1), 0.5f));
}

TEST(TcbRotation, ZeroParametersAboutOneAxisFollowCatmullRomInTheAngle) {
  // Orientations 30, 90, 180, 300 degrees about z; Catmull-Rom on the angle at the middle of
  // [90, 180]: 0.5 * 90 + 0.125 * 75 + 0.5 * 180 - 0.125 * 105 = 131.25 degrees.
  TcbRotationController track;
  Fill(track, {RotationKey(0, kZ, 30.0f), RotationKey(100, kZ, 60.0f), RotationKey(200, kZ, 90.0f),
               RotationKey(300, kZ, 120.0f)});
  const float absolute[] = {30.0f, 90.0f, 180.0f, 300.0f};
  for (int i = 0; i < 4; ++i) ExpectSameRotation(track.Evaluate(i * 100), AxisAngle(kZ, Deg(absolute[i])));
  ExpectSameRotation(track.Evaluate(150), AxisAngle(kZ, Deg(131.25f)));
}

TEST(TcbRotation, CacheFollowsKeyChanges) {
  TcbRotationController track;
  Fill(track, {RotationKey(0, kZ, 10.0f), RotationKey(100, kZ, 20.0f)});
  ExpectSameRotation(track.Evaluate(100), AxisAngle(kZ, Deg(30.0f)));
  track.SetKey(1, RotationKey(100, kZ, 50.0f));
  ExpectSameRotation(track.Evaluate(100), AxisAngle(kZ, Deg(60.0f)));
}

TEST(TcbRotation, KeyMadeAtATimeKeepsTheNextOrientation) {
  TcbRotationController track;
  Fill(track, {RotationKey(0, kZ, 10.0f), RotationKey(200, kX, 40.0f)});
  const Quat laterBefore = track.Evaluate(200);
  const Quat wanted = AxisAngle({0.0f, 1.0f, 0.0f}, Deg(25.0f));
  track.SetValue(100, wanted, true);
  ASSERT_EQ(track.GetNumKeys(), 3);
  ExpectSameRotation(track.Evaluate(100), wanted);
  ExpectSameRotation(track.Evaluate(200), laterBefore);
  ExpectSameRotation(track.Evaluate(0), AxisAngle(kZ, Deg(10.0f)));

  const Quat moved = AxisAngle(kX, Deg(5.0f));
  track.SetValue(0, moved, false); // no key: the whole track turns
  EXPECT_EQ(track.GetNumKeys(), 3);
  ExpectSameRotation(track.Evaluate(0), moved);
  ExpectSameRotation(track.Evaluate(100), moved * AxisAngle(kZ, Deg(-10.0f)) * wanted);
}

// Component by component, the sign chosen so that both lie in one hemisphere.
void ExpectSameQuat(const Quat& actual, const Quat& expected, float tol) {
  const float s = QuatDot(actual, expected) < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(actual.x * s, expected.x, tol);
  EXPECT_NEAR(actual.y * s, expected.y, tol);
  EXPECT_NEAR(actual.z * s, expected.z, tol);
  EXPECT_NEAR(actual.w * s, expected.w, tol);
}

TEST(TcbRotation, LongTrackIsTheSameAcrossTheRangesItsCacheIsBuiltIn) {
  // A track long enough for its control points to be built in ranges, on several threads where
  // the machine has them. Each segment depends on keys i-1 to i+2 only, so a short track of the
  // keys around it, started at the long track's orientation, must give the same curve there.
  constexpr int n = 140000;
  std::vector<TcbKey> table(n);
  for (int i = 0; i < n; ++i) {
    const float a = 0.37f * static_cast<float>(i);
    table[i].time = 160 * i;
    table[i].rotation = AngAxis(Normalize(Point3(std::sin(a), std::cos(1.3f * a), 0.6f)), Deg(1.0f + static_cast<float>(i % 5)));
    table[i].tension = i % 7 == 0 ? 0.4f : 0.0f;
    table[i].bias = i % 11 == 0 ? -0.3f : 0.0f;
  }
  TcbRotationController track;
  Fill(track, table);

  // Window [first, first + count) of the long track as a track of its own.
  const auto window = [&](int first, int count) {
    std::vector<TcbKey> keys(table.begin() + first, table.begin() + first + count);
    if (first > 0) keys[0].rotation = AngAxis(track.AbsoluteKey(first));
    auto part = std::make_unique<TcbRotationController>();
    Fill(*part, keys);
    return part;
  };
  std::vector<int> segments = {0, n - 2};
  for (int parts = 2; parts <= 8; ++parts) {
    for (int p = 1; p < parts; ++p) {
      const int bound = static_cast<int>(static_cast<long long>(n) * p / parts);
      for (int i = bound - 3; i <= bound + 2; ++i) segments.push_back(i);
    }
  }
  for (int i : segments) {
    SCOPED_TRACE(i);
    // Interior segments: keys i-2 to i+3, so that neither of the segment's keys is an end of the
    // window. The end segments: the track's own first or last four keys.
    const int first = i == 0 ? 0 : i == n - 2 ? n - 4 : i - 2;
    const auto part = window(first, i == 0 || i == n - 2 ? 4 : 6);
    for (int step : {40, 80, 120}) {
      const TimeValue t = 160 * i + step;
      ExpectSameQuat(track.Evaluate(t), part->Evaluate(t), 1e-5f);
    }
  }
}

// A long track's orientations are accumulated on a thread of their own from SortKeys on. The
// track must evaluate bit for bit as one whose keys were never sorted by SortKeys (the first
// evaluation then builds everything itself), and each change made while that thread may still run
// (a key set, the table resized or replaced, a key made, the track destroyed) waits for it.
TEST(TcbRotation, LongTrackSortedBySortKeysEvaluatesAsOneBuiltOnFirstEvaluation) {
  constexpr int n = 70000;
  std::vector<TcbKey> table(n);
  for (int i = 0; i < n; ++i) {
    const float a = 0.21f * static_cast<float>(i);
    table[i].time = 160 * i;
    table[i].rotation = AngAxis(Normalize(Point3(std::cos(a), 0.5f, std::sin(1.7f * a))), Deg(0.5f + static_cast<float>(i % 9)));
  }
  const auto unsorted = [&](const std::vector<TcbKey>& keys) {
    auto track = std::make_unique<TcbRotationController>();
    track->SetNumKeys(static_cast<int>(keys.size()));
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) track->SetKey(i, keys[i]);
    return track;
  };
  const auto expectSame = [](TcbRotationController& actual, TcbRotationController& expected, int keys) {
    for (int i : {0, 1, keys / 3, keys / 2 + 7, keys - 2, keys - 1}) {
      for (int step : {0, 40, 130}) {
        const TimeValue t = 160 * i + step;
        const Quat a = actual.Evaluate(t), e = expected.Evaluate(t);
        ASSERT_TRUE(a.x == e.x && a.y == e.y && a.z == e.z && a.w == e.w) << "key " << i << " + " << step;
      }
    }
  };
  {
    TcbRotationController track;
    Fill(track, table);
    expectSame(track, *unsorted(table), n);
  }
  // Changes right after SortKeys.
  std::vector<TcbKey> changed = table;
  changed[n / 2].rotation = AngAxis(kX, Deg(30.0f));
  {
    TcbRotationController track;
    Fill(track, table);
    track.SetKey(n / 2, changed[n / 2]);
    expectSame(track, *unsorted(changed), n);
  }
  {
    TcbRotationController track;
    Fill(track, table);
    track.SetNumKeys(n - 10);
    expectSame(track, *unsorted(std::vector<TcbKey>(table.begin(), table.end() - 10)), n - 10);
    Fill(track, changed);
    expectSame(track, *unsorted(changed), n);
  }
  {
    TcbRotationController track;
    Fill(track, table);
    track.SetValue(160 * n, AxisAngle(kZ, Deg(10.0f)), true);
    EXPECT_EQ(track.GetNumKeys(), n + 1);
    ExpectSameRotation(track.Evaluate(160 * n), AxisAngle(kZ, Deg(10.0f)));
  }
  {
    auto track = std::make_unique<TcbRotationController>();
    Fill(*track, table);
    track.reset();
  }
}

// A rotation track asked at a key's own time takes squad's value at u = 0 without its
// trigonometry; it must be the same bits as squad's, whichever of slerp's branches each of its
// three slerps takes: nearly equal quaternions, far ones, opposite hemispheres, zeros of either
// sign, quaternions that are not unit, and components that are not finite.
TEST(TcbSpline, SquadAtAKeysTimeIsSquadAtZeroBitForBit) {
  const auto bits = [](const Quat& q) {
    return std::array<std::uint32_t, 4>{std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
                                        std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Quat> quats = {{0.0f, 0.0f, 0.0f, 1.0f}, {-0.0f, 0.0f, -0.0f, -1.0f}, {0.0f, -0.0f, 0.0f, 0.0f},
                             {1.0f, 0.0f, 0.0f, 0.0f}, {0.0001f, -0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, -0.5f, 0.5f},
                             {3.0f, -4.0f, 0.0f, 12.0f}, {inf, 0.0f, 0.0f, 1.0f}, {0.0f, nan, 0.0f, 1.0f}};
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < 60; ++i) {
    Quat q(unit(random), unit(random), unit(random), unit(random));
    q.Normalize();
    quats.push_back(q);
    // A neighbour within slerp's nearly-equal bound, and its negation.
    Quat near(q.x + 0.001f * unit(random), q.y, q.z - 0.001f * unit(random), q.w);
    near.Normalize();
    quats.push_back(near);
    quats.push_back({-near.x, -near.y, -near.z, -near.w});
  }
  // Every pair in both slerps' places.
  for (std::size_t i = 0; i < quats.size(); ++i) {
    for (std::size_t j = 0; j < quats.size(); ++j) {
      const Quat &q0 = quats[i], &q1 = quats[j], &a = quats[j], &b = quats[(i + j) % quats.size()];
      ASSERT_EQ(bits(tcb::SquadAtStart(q0, q1, a, b)), bits(tcb::Squad(q0, q1, a, b, 0.0f))) << i << " " << j;
    }
  }
}

TEST(KeySearch, SegmentIsTheLastKeyAtOrBeforeTheTimeForAnySpacing) {
  const std::vector<std::vector<TimeValue>> tables = {
      {0, 160},
      {0, 160, 320, 480, 640, 800},              // even: the first guess
      {-4800, -10, 0, 1, 2, 3, 9000},           // uneven: neighbours and bisection
      {0, 100, 100, 100, 200, 5000, 5001},      // repeated times: the last of them
      {0, 1, 2, 3, 4, 5, 6, 7, 100000},         // one long segment at the end
  };
  for (const auto& times : tables) {
    const int n = static_cast<int>(times.size());
    // Every key's own time and a sweep between the ends.
    std::vector<TimeValue> at(times.begin(), times.end() - 1);
    for (TimeValue t = times.front(); t < times.back(); t += std::max<TimeValue>(1, (times.back() - times.front()) / 997)) {
      at.push_back(t);
    }
    for (TimeValue t : at) {
      int want = 0;
      while (want + 1 < n - 1 && times[static_cast<std::size_t>(want + 1)] <= t) ++want;
      EXPECT_EQ(FindSegment([&](int i) { return times[static_cast<std::size_t>(i)]; }, n, t), want) << t;
    }
  }
}

TEST(TcbController, ConstantWithoutKeysAndClassIdentifiers) {
  TcbFloatController f;
  TcbPositionController p;
  TcbRotationController r;
  f.SetValue(0, 2.5f, false);
  EXPECT_FLOAT_EQ(f.Evaluate(1000), 2.5f);
  EXPECT_EQ(f.GetNumKeys(), 0);
  EXPECT_EQ(f.GetClassId(), TCB_FLOAT_CLASS_ID);
  EXPECT_EQ(p.GetClassId(), TCB_POSITION_CLASS_ID);
  EXPECT_EQ(r.GetClassId(), TCB_ROTATION_CLASS_ID);
  EXPECT_EQ(f.GetSuperClassId(), CTRL_FLOAT_CLASS_ID);
  EXPECT_EQ(p.GetSuperClassId(), CTRL_POSITION_CLASS_ID);
  EXPECT_EQ(r.GetSuperClassId(), CTRL_ROTATION_CLASS_ID);
}

} // namespace
} // namespace runtime
