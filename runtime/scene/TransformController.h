#pragma once
// The node transform controller: position, rotation and scale sub-controllers (superclass
// CTRL_MATRIX3_CLASS_ID). The local transform is scale, then rotation, then translation, for row
// vectors: p * S * R * T. A missing sub-controller contributes the identity.
#include "host/geometry/Matrix3.h"
#include "runtime/scene/ClassIds.h"
#include "runtime/scene/ControllerBase.h"
#include "runtime/scene/Faults.h"

namespace runtime {

class TransformController final : public ControllerBase, public Holder {
public:
  /// Starts with the given sub-controllers (any may be null), which it owns.
  TransformController(PositionController* position, RotationController* rotation, ScaleController* scale);
  /// A transform controller with constant sampled sub-controllers (identity).
  TransformController();
  ~TransformController() override;

  SClass_ID GetSuperClassId() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID GetClassId() override { return PRS_CONTROL_CLASS_ID; }

  /// Sub-animatables: 0 position, 1 rotation, 2 scale (null when missing).
  int NumSubs() override { return 3; }
  Animatable* SubAnim(int i) override;

  Controller* GetPositionController() override { return position; }
  Controller* GetRotationController() override { return rotation; }
  Controller* GetScaleController() override { return scale; }
  /// Accept only a runtime controller of the matching superclass: the transform controller
  /// takes it (from any holder it had), discards the one it had and returns 1. Anything else,
  /// null included, is refused with 0 and stays with the caller. Installing the current
  /// sub-controller again returns 1 and changes nothing.
  int SetPositionController(Controller* c) override;
  int SetRotationController(Controller* c) override;
  int SetScaleController(Controller* c) override;

  PositionController* Position() const { return position; }
  RotationController* Rotation() const { return rotation; }
  ScaleController* Scale() const { return scale; }

  /// The local transform at t.
  Matrix3 Evaluate(TimeValue t);
  /// Every sub-controller missing or constant.
  bool IsConstant() override;
  /// Sets the transform at t through the sub-controllers (see TypedController::SetValue). The
  /// matrix is split into translation, rotation and per-axis scale; shear is lost, and a
  /// mirroring matrix gives a negative x scale.
  void SetValue(TimeValue t, const Matrix3& tm, bool makeKey);
  /// Sets translation, rotation and scale at t the same way.
  void SetValue(TimeValue t, const Point3& translation, const Quat& orientation, const Point3& scaling, bool makeKey);

  /// Fault seam: while set, the setters refuse every controller. The scene points its nodes'
  /// transform controllers at its SceneFaults.
  void SetFaults(const SceneFaults* sceneFaults) { faults = sceneFaults; }

  void Release(Animatable* child) override;

private:
  template <class Typed>
  int Install(Typed*& slot, Controller* c);

  PositionController* position = nullptr;
  RotationController* rotation = nullptr;
  ScaleController* scale = nullptr;
  const SceneFaults* faults = nullptr;
};

/// Splits an affine transform into translation, rotation and per-axis scale (see
/// TransformController::SetValue).
void DecomposeTransform(const Matrix3& tm, Point3& translation, Quat& orientation, Point3& scaling);
/// The transform p * S * R * T.
Matrix3 ComposeTransform(const Point3& translation, const Quat& orientation, const Point3& scaling);

} // namespace runtime
