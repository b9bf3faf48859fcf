#pragma once
// Controllers: what animates a value over time, and the interface for writing their keys.
#include "host/geometry/Point3.h"
#include "host/geometry/Quat.h"
#include "host/sdk/Animatable.h"

/// One key of a tension/continuity/bias track. tension, continuity and bias lie in [-1, 1] and 0
/// gives Catmull-Rom tangents; easeIn and easeOut lie in [0, 1]. Only the value that matches the
/// track's kind is read: point for position, rotation for rotation (relative to the previous key),
/// value for float tracks.
struct TcbKey {
  TimeValue time = 0;
  DWORD flags = 0;
  float tension = 0.0f;
  float continuity = 0.0f;
  float bias = 0.0f;
  float easeIn = 0.0f;
  float easeOut = 0.0f;
  Point3 point;
  AngAxis rotation;
  float value = 0.0f;
};

/// Writing the keys of a keyed controller (interface I_KEYINTERFACE). Owned by its controller.
class KeyInterface {
public:
  virtual int GetNumKeys() = 0;
  /// Resizes the key table to n keys; new keys are zero keys at time 0. Negative n means 0.
  virtual void SetNumKeys(int n) = 0;
  /// Copies key i into *key; an index out of range leaves *key unchanged.
  virtual void GetKey(int i, TcbKey* key) = 0;
  /// Replaces key i; an index out of range is ignored.
  virtual void SetKey(int i, const TcbKey& key) = 0;
  /// Orders the keys by time (stable, so keys of equal time keep their order).
  virtual void SortKeys() = 0;

protected:
  ~KeyInterface() = default;
};

/// A controller. Transform controllers have position, rotation and scale sub-controllers; keyed
/// controllers offer a KeyInterface.
class Controller : public Animatable {
public:
  virtual Controller* GetPositionController() { return nullptr; }
  virtual Controller* GetRotationController() { return nullptr; }
  virtual Controller* GetScaleController() { return nullptr; }
  /// Installs c as the position sub-controller when c is a position controller (superclass
  /// CTRL_POSITION_CLASS_ID): the transform controller then owns c, discards the one it had and
  /// returns 1. Otherwise returns 0 and the caller keeps c.
  virtual int SetPositionController(Controller* c) {
    (void)c;
    return 0;
  }
  /// As SetPositionController, for rotation controllers (CTRL_ROTATION_CLASS_ID).
  virtual int SetRotationController(Controller* c) {
    (void)c;
    return 0;
  }
  /// As SetPositionController, for scale controllers (CTRL_SCALE_CLASS_ID).
  virtual int SetScaleController(Controller* c) {
    (void)c;
    return 0;
  }
  /// The key interface, or null for a controller without keys.
  KeyInterface* GetKeyInterface() { return static_cast<KeyInterface*>(GetInterface(I_KEYINTERFACE)); }
};
