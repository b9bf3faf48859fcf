// The up step of OrientFromPrevious turns about the record's view (its sign from the turn seen
// along the view), by the angle between the two up directions seen along the view, in double. The
// procedure it mends turns about Normalize(CrossProd(B', U)) by acos(B' . U) in single precision.
// On well-conditioned keys near the origin the two agree; they part where single-precision
// rounding of a far-away up point leaves the record's up direction off perpendicular to its view:
// the cross-product axis is then tilted away from the view, and the turn about it moves the view
// that the view step has just reached. These tests state both facts with numbers.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "geometry/CameraKeyRecord.h"
#include "geometry/KeyOrientation.h"
#include "host/geometry/Matrix3.h"

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

double Dot(const Point3& a, const Point3& b) {
  return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

double AngleDegrees(const Point3& a, const Point3& b) {
  const double c = Dot(a, b) / std::sqrt(Dot(a, a) * Dot(b, b));
  return std::acos(std::fmin(1.0, std::fmax(-1.0, c))) * kDegrees;
}

// The procedure as first written, for records whose turns are neither tiny nor half turns (the
// inputs below keep away from both, so its identity and half-turn branches are not needed).
// upCosine: B' . U, for the caller to keep away from near-identity and half-turn up steps.
Matrix3 UnmendedOrientFromPrevious(const CameraKeyRecord& record, Point3 a, Point3 b, double& upCosine) {
  const Point3 v = ViewDirection(record);
  const double d = Dot(a, v);
  const Point3 axis = Normalize(CrossProd(a, v));
  const float theta = static_cast<float>(std::acos(d));
  Matrix3 m = RotAngleAxisMatrix(axis, theta);
  if (std::fabs(Dot(a * m, v) - 1.0) > 1e-6) m = RotAngleAxisMatrix(axis, -theta);

  const Point3 u = UpDirection(record);
  const Point3 turnedUp = Normalize(b * m);
  const double e = Dot(turnedUp, u);
  upCosine = e;
  const Point3 axis2 = Normalize(CrossProd(turnedUp, u));
  const float phi = static_cast<float>(std::acos(e));
  Matrix3 m2 = RotAngleAxisMatrix(axis2, phi);
  if (std::fabs(Dot(turnedUp * m2, u) - 1.0) > 1e-6) m2 = RotAngleAxisMatrix(axis2, -phi);
  return m * m2;
}

struct Parted {
  double mendedView = 0, mendedUp = 0, unmendedView = 0, unmendedUp = 0, betweenUp = 0;
};

// Random records at distance `far` from the origin, each reached from a random previous pair of
// directions; the worst angles (degrees) each procedure leaves between the directions it reaches
// and the record's, and between the two procedures' up directions.
Parted Compare(double far, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> angle(-3.0, 3.0), pitch(-1.2, 1.2), offset(-1.0, 1.0);
  Parted worst;
  for (int i = 0; i < 4000; ++i) {
    const double fields[6] = {far + 10 * offset(random), far + 10 * offset(random), 10 * offset(random),
                              angle(random), angle(random), pitch(random)};
    const CameraKeyRecord record = MakeCameraKeyRecord(1, fields);
    const double previousFields[6] = {0, 0, 0, angle(random), angle(random), pitch(random)};
    const CameraKeyRecord previous = MakeCameraKeyRecord(1, previousFields);
    const Point3 a = ViewDirection(previous), b = UpDirection(previous);
    const Point3 v = ViewDirection(record), u = UpDirection(record);
    // Keep to well-conditioned turns: neither tiny nor near half turns, for the view and the up.
    if (std::fabs(Dot(a, v)) > 0.95) continue;
    double upCosine = 0;
    const Matrix3 unmended = UnmendedOrientFromPrevious(record, a, b, upCosine);
    if (std::fabs(upCosine) > 0.95) continue;
    const Matrix3 mended = OrientFromPrevious(record, a, b);
    worst.mendedView = std::fmax(worst.mendedView, AngleDegrees(a * mended, v));
    worst.mendedUp = std::fmax(worst.mendedUp, AngleDegrees(b * mended, u));
    worst.unmendedView = std::fmax(worst.unmendedView, AngleDegrees(a * unmended, v));
    worst.unmendedUp = std::fmax(worst.unmendedUp, AngleDegrees(b * unmended, u));
    worst.betweenUp = std::fmax(worst.betweenUp, AngleDegrees(b * mended, b * unmended));
  }
  return worst;
}

TEST(CrossProductUpStep, AgreesWithTheMendedOneOnWellConditionedKeysNearTheOrigin) {
  const Parted p = Compare(0.0, 7);
  EXPECT_LT(p.betweenUp, 0.004);
  EXPECT_LT(p.unmendedView, 0.01);
  EXPECT_LT(p.mendedView, 0.01);
  RecordProperty("worst_up_difference_degrees", std::to_string(p.betweenUp));
}

TEST(CrossProductUpStep, PartsFarFromTheOriginWhereTheMendKeepsTheView) {
  // 10,000 units out, a float holds a position to 1/1024 of a unit, so the up point, one unit
  // from the camera, leaves the record's up direction a few hundredths of a degree off
  // perpendicular to its view.
  const Parted p = Compare(1e4, 11);
  EXPECT_LT(p.mendedView, 0.01) << "the mend keeps the view where the view step put it";
  EXPECT_GT(p.unmendedView, 0.05) << "the unmended up step turns the view away";
  RecordProperty("unmended_view_degrees", std::to_string(p.unmendedView));
  RecordProperty("mended_view_degrees", std::to_string(p.mendedView));
}

}  // namespace
