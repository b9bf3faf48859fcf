#include "geometry/KeyOrientation.h"

#include <algorithm>
#include <cmath>

#include "base/Angles.h"

namespace {

constexpr double kTolerance = 1e-6;

// Dot products and the tests on them are taken in double from the float components.
double Dot(const Point3& a, const Point3& b) {
  return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

bool Near(double value, double goal) { return std::fabs(value - goal) < kTolerance; }

// The rotation by acos(cosine) about axis, with whichever sign turns from onto to: the positive
// angle when it reaches to within the tolerance, otherwise the sign that comes closer (where from
// cannot be turned exactly onto to about this axis, both signs miss). Which way
// RotAngleAxisMatrix turns for a positive angle does not matter.
Matrix3 TurnOnto(const Point3& axis, const Point3& from, const Point3& to, double cosine) {
  const float angle = static_cast<float>(std::acos(cosine));
  const Matrix3 m = RotAngleAxisMatrix(axis, angle);
  const double reached = Dot(from * m, to);
  if (std::fabs(reached - 1.0) <= kTolerance) {
    return m;
  }
  const Matrix3 other = RotAngleAxisMatrix(axis, -angle);
  return Dot(from * other, to) > reached ? other : m;
}

// The up step: the turn about the view that carries from (the up direction after the view step)
// onto to (the record's up direction). Both stand perpendicular to the view only up to rounding
// (far from the origin a record's up direction is off by hundredths of a degree) and up to the
// view turn that the view step leaves undone. So CrossProd(from, to) is parallel to the view only
// up to those errors; where the two up directions are nearly opposite it is short, its direction
// is off by the errors over its length, and a near half turn about that tilted axis would swing
// the view away by degrees. The axis is therefore the view itself, on the side of the cross
// product: its component along the view has the sign of the turn seen along the view, whatever
// the errors. The angle is the one between the two directions seen along the view; the angle
// between the directions themselves also counts their parts along the view, which no turn about
// the view changes, and would overshoot.
Matrix3 TurnAboutView(const Point3& view, const Point3& from, const Point3& to) {
  const double vv = Dot(view, view);
  const double p = Dot(from, view), q = Dot(to, view);
  const double across = (Dot(from, from) - p * p / vv) * (Dot(to, to) - q * q / vv);
  if (!(across > 0.0)) {
    return Matrix3(); // a direction along the view: no turn about it brings the other closer
  }
  const double cosine = std::clamp((Dot(from, to) - p * q / vv) / std::sqrt(across), -1.0, 1.0);
  const double side = view.x * (static_cast<double>(from.y) * to.z - static_cast<double>(from.z) * to.y) +
                      view.y * (static_cast<double>(from.z) * to.x - static_cast<double>(from.x) * to.z) +
                      view.z * (static_cast<double>(from.x) * to.y - static_cast<double>(from.y) * to.x);
  return TurnOnto(side >= 0.0 ? view : -view, from, to, cosine);
}

// The axis of the half turn that reverses the view: SwingAxis(v) when it is perpendicular to v.
// Its first form is not when v leaves the X-Y plane, and a half turn about it would not reach v;
// then the horizontal perpendicular (y, -x, 0), which is long enough because |x| or |y| > 1e-6.
Point3 HalfTurnAxis(const Point3& v) {
  const Point3 swing = SwingAxis(v);
  if (std::fabs(Dot(swing, v)) <= kTolerance) {
    return swing;
  }
  return Normalize(Point3(v.y, -v.x, 0.0f));
}

} // namespace

Point3 SwingAxis(const Point3& v) {
  if (std::fabs(static_cast<double>(v.x)) > kTolerance || std::fabs(static_cast<double>(v.y)) > kTolerance) {
    return {v.y, -v.x, v.z};
  }
  return {-v.z, v.y, v.x};
}

KeyDirections DirectionsOf(const CameraKeyRecord& record) { return {ViewDirection(record), UpDirection(record)}; }

Matrix3 OrientFromPrevious(const CameraKeyRecord& record, Point3 previousView, Point3 previousUp) {
  return OrientFromPrevious(DirectionsOf(record), KeyDirections{previousView, previousUp});
}

Matrix3 OrientFromPrevious(const KeyDirections& record, const KeyDirections& previous) {
  const Point3& view = record.view;
  const Point3& previousView = previous.view;
  const double d = Dot(previousView, view);
  Matrix3 m; // the identity, kept when the views already agree
  if (Near(d, -1.0)) {
    m = RotAngleAxisMatrix(HalfTurnAxis(view), base::kPiSingle);
  } else if (!Near(d, 1.0)) {
    m = TurnOnto(Normalize(CrossProd(previousView, view)), previousView, view, d);
  }

  const Point3& up = record.up;
  const Point3 turnedUp = Normalize(previous.up * m);
  const double e = Dot(turnedUp, up);
  if (Near(e, 1.0)) {
    return m;
  }
  if (Near(e, -1.0)) {
    return m * RotAngleAxisMatrix(view, base::kPiSingle);
  }
  return m * TurnAboutView(view, turnedUp, up);
}

AngAxis RelativeRotationKeys::Next(const KeyDirections& record) {
  AngAxis key; // the identity
  if (!started || !(record.view == last.view && record.up == last.up)) {
    // The directions the keys so far have reached: the rest directions under that orientation.
    const Matrix3 m = reached.ToMatrix();
    const KeyDirections from{Normalize(kRestView * m), Normalize(kRestUp * m)};
    Quat turn(OrientFromPrevious(record, from));
    turn.Normalize();
    key = AngAxis(turn);
  }
  // Composed exactly as the track does when it evaluates, so that what is reached here is what
  // the camera shows.
  reached = reached * Quat(key);
  reached.Normalize();
  last = record;
  started = true;
  return key;
}

Matrix3 InitialNodeTransform(const CameraKeyRecord& record) {
  Matrix3 m = OrientFromPrevious(record, kRestView, kRestUp);
  m.PreRotateX(base::kHalfPiSingle);
  m.Translate(record.position);
  return m;
}
