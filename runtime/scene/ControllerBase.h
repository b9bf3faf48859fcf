#pragma once
// The runtime's controllers: every controller the scene evaluates derives from ControllerBase,
// and every value controller from one of the four typed bases below.
#include "host/geometry/Point3.h"
#include "host/geometry/Quat.h"
#include "host/sdk/Controller.h"
#include "runtime/scene/Ownership.h"

namespace runtime {

/// A runtime controller: single-owner (see Ownership.h), discarded with DeleteThis.
///
/// The first evaluation after a change of the keys sorts them and builds what the track caches,
/// so it mutates the controller; the evaluations after it only read, and may run on several
/// threads at once while nothing changes the controller. Everything else is for one thread at a
/// time. Every change of what Evaluate gives calls NoteSceneChange (WorldCache.h), which drops
/// the world transforms that nodes cache.
class ControllerBase : public Controller, public Holdable {
public:
  ControllerBase() = default;
  /// Leaves the holder first.
  ~ControllerBase() override;
  void DeleteThis() override { delete this; }

  /// Number of keys; 0 for controllers without keys of their own.
  virtual int NumKeys() { return 0; }
  /// Time of key i (in time order), 0 for an index out of range.
  virtual TimeValue KeyTime(int i) {
    (void)i;
    return 0;
  }
  /// The span from the first to the last key; the empty interval without keys. Every flag gives
  /// the key span.
  Interval GetTimeRange(DWORD flags) override;
  /// True when Evaluate gives the same value at every time. Only a controller that knows this of
  /// itself says so; the default is false.
  virtual bool IsConstant() { return false; }
};

/// A controller of values of type T with superclass Super.
template <class T, SClass_ID Super>
class TypedController : public ControllerBase {
public:
  using ValueType = T;
  static constexpr SClass_ID kSuperClassId = Super;

  SClass_ID GetSuperClassId() final { return Super; }
  /// The value at t. Before the first key and after the last the track holds its end value;
  /// without keys it gives its constant value. Allocates nothing.
  virtual T Evaluate(TimeValue t) = 0;
  /// Sets the value at t. makeKey: a key at t (inserted, or the value of the key already at t
  /// replaced). Otherwise a track without keys takes value as its constant; a keyed track is
  /// offset as a whole so that it passes through value at t (rotations: the offset is applied
  /// before the track's rotation, in the local frame).
  virtual void SetValue(TimeValue t, const T& value, bool makeKey) = 0;
};

using FloatController = TypedController<float, CTRL_FLOAT_CLASS_ID>;
using PositionController = TypedController<Point3, CTRL_POSITION_CLASS_ID>;
/// Rotation values are unit quaternions (absolute orientations).
using RotationController = TypedController<Quat, CTRL_ROTATION_CLASS_ID>;
using ScaleController = TypedController<Point3, CTRL_SCALE_CLASS_ID>;

/// c as a runtime controller of the given kind, or null when it is none (foreign or other kind).
template <class Typed>
Typed* AsTyped(Controller* c) {
  return c != nullptr && c->GetSuperClassId() == Typed::kSuperClassId ? dynamic_cast<Typed*>(c) : nullptr;
}

} // namespace runtime
