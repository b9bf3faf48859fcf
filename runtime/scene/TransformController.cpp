/*
 * Builds a node's transform from three owned sub-controllers and writes a transform back to them
 * part by part. The constructors and the setters share Install, which checks a controller, takes
 * it over and moves the scene revision on, so that cached world transforms go stale. Release
 * undoes this for one child by clearing its slot. A slot may be null, and the methods that read or
 * write values allow for it.
 */
#include "runtime/scene/TransformController.h"

#include "runtime/scene/SampledControllers.h"
#include "runtime/scene/WorldCache.h"

namespace runtime {

TransformController::TransformController(PositionController* p, RotationController* r, ScaleController* s) {
  // faults is still null while a constructor runs, so the fault seam cannot refuse these.
  if (p != nullptr) Install(position, p);
  if (r != nullptr) Install(rotation, r);
  if (s != nullptr) Install(scale, s);
}

TransformController::TransformController()
    : TransformController(new SampledPositionController(), new SampledRotationController(), new SampledScaleController()) {}

TransformController::~TransformController() {
  Discard(position);
  Discard(rotation);
  Discard(scale);
}

Animatable* TransformController::SubAnim(int i) {
  switch (i) {
  case 0:
    return position;
  case 1:
    return rotation;
  case 2:
    return scale;
  default:
    return nullptr;
  }
}

template <class Typed>
int TransformController::Install(Typed*& slot, Controller* c) {
  // The type check and the fault seam come before any change, so a refusal leaves both the slot
  // and c as they were.
  Typed* typed = AsTyped<Typed>(c);
  if (typed == nullptr || (faults != nullptr && faults->refuseSubControllers)) return 0;
  // Without this return, Discard would give up the very controller that is being installed.
  if (typed == slot) return 1;
  Discard(slot);
  typed->MoveTo(this, typed);
  slot = typed;
  NoteSceneChange();
  return 1;
}

int TransformController::SetPositionController(Controller* c) { return Install(position, c); }
int TransformController::SetRotationController(Controller* c) { return Install(rotation, c); }
int TransformController::SetScaleController(Controller* c) { return Install(scale, c); }

void TransformController::Release(Animatable* child) {
  if (child == position) position = nullptr;
  if (child == rotation) rotation = nullptr;
  if (child == scale) scale = nullptr;
  // The cleared part now counts as the identity, so world transforms cached before this no longer
  // hold.
  NoteSceneChange();
}

// A missing sub-controller counts as constant because Evaluate puts the same fixed value in its
// place at any time.
bool TransformController::IsConstant() {
  return (position == nullptr || position->IsConstant()) && (rotation == nullptr || rotation->IsConstant()) &&
         (scale == nullptr || scale->IsConstant());
}

Matrix3 TransformController::Evaluate(TimeValue t) {
  const Point3 p = position != nullptr ? position->Evaluate(t) : Point3();
  const Quat r = rotation != nullptr ? rotation->Evaluate(t) : Quat();
  // The value for a missing scale is 1 on each axis, the factor that changes nothing.
  const Point3 s = scale != nullptr ? scale->Evaluate(t) : Point3(1.0f, 1.0f, 1.0f);
  return ComposeTransform(p, r, s);
}

void TransformController::SetValue(TimeValue t, const Matrix3& tm, bool makeKey) {
  Point3 p, s;
  Quat r;
  DecomposeTransform(tm, p, r, s);
  SetValue(t, p, r, s, makeKey);
}

void TransformController::SetValue(TimeValue t, const Point3& p, const Quat& r, const Point3& s, bool makeKey) {
  // A part whose sub-controller is missing is dropped, and Evaluate goes on giving the identity
  // for it.
  if (position != nullptr) position->SetValue(t, p, makeKey);
  if (rotation != nullptr) rotation->SetValue(t, r, makeKey);
  if (scale != nullptr) scale->SetValue(t, s, makeKey);
}

Matrix3 ComposeTransform(const Point3& translation, const Quat& orientation, const Point3& scaling) {
  // Example: scaling (2, 1, 1), no rotation and translation (5, 0, 0) take the point (1, 0, 0) to
  // (7, 0, 0).
  const Matrix3 r = orientation.ToMatrix();
  // p * S * R: row i of S * R is row i of R scaled by the i-th scale factor.
  return Matrix3(r[0] * scaling.x, r[1] * scaling.y, r[2] * scaling.z, translation);
}

void DecomposeTransform(const Matrix3& tm, Point3& translation, Quat& orientation, Point3& scaling) {
  translation = tm.GetTrans();
  Point3 rows[3] = {tm[0], tm[1], tm[2]};
  // A length has no sign, so a scale that is negative on two axes comes back as positive factors,
  // with the signs left in the rows.
  scaling = Point3(rows[0].Length(), rows[1].Length(), rows[2].Length());
  // A mirroring matrix (negative determinant) keeps a proper rotation by negating x.
  if (DotProd(CrossProd(rows[0], rows[1]), rows[2]) < 0.0f) {
    // Example: rows (-2, 0, 0), (0, 1, 0), (0, 0, 1) have determinant -2; the x factor 2 becomes
    // -2 and the first row (2, 0, 0).
    scaling.x = -scaling.x;
    rows[0] = -rows[0];
  }
  orientation = Quat(Matrix3(rows[0], rows[1], rows[2], Point3()));
  orientation.Normalize();
}

} // namespace runtime
