#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "geometry/CameraKeyRecord.h"
#include "geometry/KeyOrientation.h"
#include "tests/host_geometry/RandomRotation.h"

using testgeom::AngleDegrees;
using testgeom::MaxDifference;

namespace {

constexpr float kPi = 3.1415927f;

// A record at position p that looks along view with the given up direction.
CameraKeyRecord RecordLooking(const Point3& p, const Point3& view, const Point3& up) {
  CameraKeyRecord r;
  r.position = p;
  r.target = p + Normalize(view) * 160.0f;
  r.upPoint = p + Normalize(up);
  r.fovDegrees = 50.0f;
  return r;
}

// Where the rotation takes the previous directions. The view lands within float rounding, more
// near a half turn where the cross-product axis is short. The up may stay unturned by an angle
// whose cosine is within the 1e-6 tolerance of 1: up to acos(1 - 1e-6) = 0.081 degrees.
void ExpectTurnsOnto(const Matrix3& m, const Point3& fromView, const Point3& fromUp, const CameraKeyRecord& r) {
  EXPECT_LE(AngleDegrees(fromView * m, ViewDirection(r)), 0.01);
  EXPECT_LE(AngleDegrees(fromUp * m, UpDirection(r)), 0.0811);
}

TEST(CameraKeyRecordTest, FramesFieldOfViewAndZeroLine) {
  const double zeros[6] = {0, 0, 0, 0, 0, 0};
  for (const int line : {1, 2, 250}) {
    const CameraKeyRecord r = MakeCameraKeyRecord(line, zeros);
    EXPECT_EQ(r.frame, line - 1);
    EXPECT_EQ(r.fovDegrees, 50.0f);
  }
  // Six zeros: angles 0, pi, 0, so the view is -Y and the up +Z at the origin.
  const CameraKeyRecord z = MakeCameraKeyRecord(1, zeros);
  const Matrix3 r = RotateYPRMatrix(0.0f, kPi, 0.0f);
  EXPECT_EQ(z.position, Point3());
  EXPECT_EQ(z.target, Point3(0.0f, 160.0f, 0.0f) * r);
  EXPECT_EQ(z.upPoint, Point3(0.0f, 0.0f, 1.0f) * r);
  EXPECT_LE(Length(z.target - Point3(0.0f, -160.0f, 0.0f)), 1e-4f);

  const double line[6] = {1.25, -2.5, 1e3, 0.5, 1.0, -0.25};
  const CameraKeyRecord k = MakeCameraKeyRecord(3, line);
  const Matrix3 m = RotateYPRMatrix(0.5f, static_cast<float>(3.1415927410125732 - 1.0), -0.25f);
  EXPECT_EQ(k.position, Point3(1.25f, -2.5f, 1000.0f));
  EXPECT_EQ(k.target, k.position + Point3(0.0f, 160.0f, 0.0f) * m);
  EXPECT_EQ(k.upPoint, k.position + Point3(0.0f, 0.0f, 1.0f) * m);
}

TEST(KeyOrientationTest, SwingAxisTable) {
  struct Case {
    Point3 v, expected;
  };
  const Case cases[] = {
      {{1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
      {{0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}},
      {{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}},
      {{0.6f, 0.0f, 0.8f}, {0.0f, -0.6f, 0.8f}},
      // The tolerance is strict: exactly 1e-6 (as a float, a little less) is still "zero".
      {{1e-6f, -1e-6f, 1.0f}, {-1.0f, -1e-6f, 1e-6f}},
      {{0.0f, 2e-6f, 1.0f}, {2e-6f, 0.0f, 1.0f}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(SwingAxis(k.v), k.expected) << k.v.x << " " << k.v.y << " " << k.v.z;
  }
}

TEST(KeyOrientationTest, AgreeingAndReversedUpDirections) {
  const Point3 p(5.0f, 6.0f, 7.0f);
  // View and up already in place: the identity.
  EXPECT_EQ(OrientFromPrevious(RecordLooking(p, kRestView, kRestUp), kRestView, kRestUp), Matrix3());
  // previousUp need not be unit.
  EXPECT_EQ(OrientFromPrevious(RecordLooking(p, kRestView, kRestUp), kRestView, kRestUp * 3.0f), Matrix3());
  // Same view, up reversed: a half turn about the view.
  const CameraKeyRecord flipped = RecordLooking(p, kRestView, -kRestUp);
  EXPECT_EQ(OrientFromPrevious(flipped, kRestView, kRestUp), RotAngleAxisMatrix(ViewDirection(flipped), kPi));
}

// A reversed view turns half about SwingAxis(view) when that axis is perpendicular to the view;
// the up step then starts from the up direction the half turn produced.
TEST(KeyOrientationTest, ReversedViewTurnsHalfAboutSwingAxis) {
  const Point3 view(0.0f, 0.0f, 1.0f);
  const Matrix3 half = RotAngleAxisMatrix(SwingAxis(view), kPi);
  const Point3 upAfterHalf = Normalize(kRestUp * half);
  EXPECT_EQ(OrientFromPrevious(RecordLooking({}, view, upAfterHalf), kRestView, kRestUp), half);

  const Point3 up(1.0f, 0.0f, 0.0f);
  const CameraKeyRecord r = RecordLooking({}, view, up);
  const Matrix3 m = OrientFromPrevious(r, kRestView, kRestUp);
  ExpectTurnsOnto(m, kRestView, kRestUp, r);

  // A horizontal reversal: SwingAxis (y, -x, 0) is perpendicular, the half turn is about it.
  const Point3 from = Normalize(Point3(0.6f, 0.8f, 0.0f));
  const CameraKeyRecord back = RecordLooking({}, -from, {0.0f, 0.0f, 1.0f});
  const Matrix3 h = OrientFromPrevious(back, from, {0.0f, 0.0f, -1.0f});
  EXPECT_EQ(h, RotAngleAxisMatrix(SwingAxis(ViewDirection(back)), kPi));
}

// SwingAxis (y, -x, z) of a view that leaves the X-Y plane is not perpendicular to it, and a half
// turn about it would not reach the view; the orientation still turns both directions onto the
// record's.
TEST(KeyOrientationTest, ReversedSlantedViewStillReached) {
  const Point3 from = Normalize(Point3(-0.6f, 0.0f, -0.8f));
  const Point3 fromUp = Normalize(Point3(-0.8f, 0.0f, 0.6f));
  const Point3 ups[] = {{0.0f, 1.0f, 0.0f}, {0.8f, 0.0f, -0.6f}, Normalize(Point3(0.8f, 0.5f, -0.6f))};
  for (const Point3& upGuess : ups) {
    const Point3 view = -from;
    const Point3 up = Normalize(upGuess - view * DotProd(upGuess, view));
    const CameraKeyRecord r = RecordLooking({1.0f, 1.0f, 1.0f}, view, up);
    ExpectTurnsOnto(OrientFromPrevious(r, from, fromUp), from, fromUp, r);
  }
}

// The general case with both signs of the angle fixed up, over many directions.
TEST(KeyOrientationTest, GeneralTurnsReachViewAndUp) {
  std::mt19937 rng(77);
  for (int i = 0; i < 2000; ++i) {
    const Matrix3 a = testgeom::RandomFrame(rng), b = testgeom::RandomFrame(rng);
    const CameraKeyRecord r = RecordLooking({}, -b[2], b[1]);
    const Matrix3 m = OrientFromPrevious(r, -a[2], a[1]);
    ExpectTurnsOnto(m, -a.GetRow(2), a.GetRow(1), r);
    // A pure rotation: unit rows, right-handed.
    for (int row = 0; row < 3; ++row) {
      EXPECT_NEAR(m[row].Length(), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(DotProd(m[0], CrossProd(m[1], m[2])), 1.0f, 1e-5f);
    EXPECT_EQ(m.GetTrans(), Point3());
  }
}

TEST(KeyOrientationTest, InitialNodeTransform) {
  const double line[6] = {10.5, -20.25, 3.0, 0.3, 1.2, -0.4};
  const CameraKeyRecord r = MakeCameraKeyRecord(1, line);
  const Matrix3 m = InitialNodeTransform(r);
  EXPECT_EQ(m.GetTrans(), r.position);
  Matrix3 expected = OrientFromPrevious(r, kRestView, kRestUp);
  expected = RotateXMatrix(1.5707964f) * expected;
  expected.SetTrans(r.position);
  EXPECT_LE(MaxDifference(m, expected), 1e-6f);
}

// The orientation a TCB rotation track reaches from relative keys: each composed after the ones
// before, from the identity.
struct ReachedOrientation {
  Quat q;
  void Apply(const AngAxis& key) {
    q = q * Quat(key);
    q.Normalize();
  }
  Point3 View() const { return kRestView * q.ToMatrix(); }
  Point3 Up() const { return kRestUp * q.ToMatrix(); }
};

// A level pan of 0.01 degrees a record (below the 0.081-degree tolerance of every single turn)
// and a tumbling flight of small uneven turns: the reached orientation stays on every record.
TEST(RelativeRotationKeysTest, SmallTurnsAddUpOverLongRuns) {
  struct Flight {
    const char* label;
    int records;
    Point3 (*view)(int);
    Point3 (*up)(int);
  };
  const Flight flights[] = {
      {"pan", 100'000,
       [](int i) {
         const double a = i * 0.01 * 3.14159265358979 / 180.0;
         return Point3(std::sin(a), std::cos(a), -0.2);
       },
       [](int) { return Point3(0.0f, 0.0f, 1.0f); }},
      {"tumble", 20'000,
       [](int i) {
         const double s = i * 0.0007;
         return Point3(std::cos(s), std::sin(1.3 * s), 0.4 * std::sin(0.7 * s));
       },
       [](int i) {
         const double s = i * 0.0011;
         return Point3(std::sin(s), -std::cos(0.9 * s), 1.0);
       }},
  };
  for (const Flight& f : flights) {
    SCOPED_TRACE(f.label);
    RelativeRotationKeys keys;
    ReachedOrientation reached;
    double worstView = 0.0, worstUp = 0.0;
    for (int i = 0; i < f.records; ++i) {
      // An up direction made perpendicular to the view, as records have it.
      const Point3 view = Normalize(f.view(i));
      const Point3 up = Normalize(CrossProd(CrossProd(view, f.up(i)), view));
      const CameraKeyRecord r = RecordLooking({}, view, up);
      reached.Apply(keys.Next(DirectionsOf(r)));
      worstView = std::max(worstView, AngleDegrees(reached.View(), ViewDirection(r)));
      worstUp = std::max(worstUp, AngleDegrees(reached.Up(), UpDirection(r)));
    }
    EXPECT_LE(worstView, 0.1);
    EXPECT_LE(worstUp, 0.1);
  }
}

// A script line as the 4.0 writer prints it (two decimals), read back as a record.
CameraKeyRecord PrintedRecord(int lineNumber, const double fields[6]) {
  double read[6];
  for (int i = 0; i < 6; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%10.2lf", fields[i]);
    read[i] = std::strtod(text, nullptr);
  }
  return MakeCameraKeyRecord(lineNumber, read);
}

// Scripts whose every line is a fresh orientation, and flights of small turns cut now and then
// by a jump to a fresh orientation or a flip of the camera (bank reversed). Far from the origin
// the record's view and up directions are a little off perpendicular, so that an up direction
// needing close to a half turn after the view step is where an axis from the cross product of the
// nearly opposite up directions tilts off the view and the half turn swings the view away.
TEST(RelativeRotationKeysTest, EveryKeyOfCutsAndFlipsReachesViewAndUp) {
  struct Script {
    const char* label;
    int lines;
    double cutEvery; // 1: every line is a cut
  };
  const Script scripts[] = {{"random", 3000, 1.0}, {"cuts", 20000, 50.0}};
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.label);
    std::mt19937 rng(9001);
    std::uniform_real_distribution<double> place(-9000.0, 9000.0), angle(-3.14159, 3.14159);
    std::uniform_real_distribution<double> step(-0.02, 0.02), unit(0.0, 1.0);
    double fields[6] = {place(rng), place(rng), place(rng), angle(rng), angle(rng), angle(rng)};
    RelativeRotationKeys keys;
    ReachedOrientation reached;
    KeyDirections previous{kRestView, kRestUp};
    double worstKeyView = 0.0, worstKeyUp = 0.0, worstReached = 0.0;
    for (int line = 1; line <= script.lines; ++line) {
      const double draw = unit(rng);
      if (draw < 1.0 / script.cutEvery) {
        for (double& f : fields) f = place(rng);
        for (int i = 3; i < 6; ++i) fields[i] = angle(rng);
      } else if (draw < 2.0 / script.cutEvery) {
        fields[3] += 3.14159; // the camera flips over its line of sight
      } else {
        for (int i = 3; i < 6; ++i) fields[i] += step(rng);
      }
      const CameraKeyRecord r = PrintedRecord(line, fields);
      const KeyDirections record = DirectionsOf(r);
      // One key alone, from the previous record's directions.
      const Matrix3 m = OrientFromPrevious(record, previous);
      worstKeyView = std::max(worstKeyView, AngleDegrees(previous.view * m, record.view));
      worstKeyUp = std::max(worstKeyUp, AngleDegrees(Normalize(previous.up * m), record.up));
      // The keys accumulated as the rotation track does.
      reached.Apply(keys.Next(record));
      worstReached = std::max({worstReached, AngleDegrees(reached.View(), record.view),
                               AngleDegrees(reached.Up(), record.up)});
      previous = record;
    }
    // A single key leaves undone a view turn below the tolerance, and the up direction turns
    // with the view: its bound adds what the records' directions stand off perpendicular.
    EXPECT_LE(worstKeyView, 0.0812);
    EXPECT_LE(worstKeyUp, 0.1);
    EXPECT_LE(worstReached, 0.1);
    std::printf("%s: worst single key view %.4f up %.4f, worst accumulated %.4f degrees\n", script.label,
                worstKeyView, worstKeyUp, worstReached);
  }
}

TEST(RelativeRotationKeysTest, FirstKeyFromRestAndIdentityForARepeatedRecord) {
  const CameraKeyRecord first = RecordLooking({1.0f, 2.0f, 3.0f}, {0.3f, 0.9f, -0.2f}, {0.0f, 0.2f, 0.9f});
  RelativeRotationKeys keys;
  Quat fromRest(OrientFromPrevious(first, kRestView, kRestUp));
  fromRest.Normalize();
  const AngAxis expected(fromRest);
  const AngAxis key = keys.Next(DirectionsOf(first));
  EXPECT_EQ(key.axis, expected.axis);
  EXPECT_EQ(key.angle, expected.angle);

  // A turn below the tolerance is left pending; the same record again still gets no turn.
  const Matrix3 small = RotAngleAxisMatrix(Normalize(Point3(0.2f, 0.1f, 1.0f)), 0.0012f);
  const CameraKeyRecord next = RecordLooking({}, ViewDirection(first) * small, UpDirection(first) * small);
  EXPECT_EQ(keys.Next(DirectionsOf(next)).angle, 0.0f);
  EXPECT_EQ(keys.Next(DirectionsOf(next)).angle, 0.0f);
  EXPECT_EQ(keys.Next(DirectionsOf(next)).axis, Point3(0.0f, 0.0f, 1.0f));
}

} // namespace
