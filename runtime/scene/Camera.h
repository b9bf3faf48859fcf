#pragma once
// The runtime's camera object (superclass CAMERA_CLASS_ID). The field of view is horizontal, in
// radians; both it and the target distance are constants unless a float track is attached.
#include "host/sdk/Scene.h"
#include "runtime/scene/ControllerBase.h"
#include "runtime/scene/Ownership.h"

namespace runtime {

class Scene;

class Camera final : public CameraObject, public Holdable, public Holder {
public:
  /// A camera whose setters follow scene's animate mode (the active scene's when null). type is
  /// kept (Type()); every type behaves the same.
  explicit Camera(Scene* scene = nullptr, int type = 0);
  /// Leaves its holder and discards its tracks.
  ~Camera() override;

  SClass_ID GetSuperClassId() override { return CAMERA_CLASS_ID; }
  Class_ID GetClassId() override;
  void DeleteThis() override { delete this; }
  /// Sub-animatables: 0 field-of-view track, 1 target-distance track (null when absent).
  int NumSubs() override { return 2; }
  Animatable* SubAnim(int i) override;

  float GetFov(TimeValue t) override;
  /// With a track: a key at t in animate mode, else the track's SetValue without a key (its
  /// constant when it has no keys). Without a track: the constant.
  void SetFov(TimeValue t, float fov) override;
  float GetTargetDistance(TimeValue t) override;
  void SetTargetDistance(TimeValue t, float distance) override;
  /// Accepts runtime float controllers only (from any holder they had); discards the previous
  /// track. Null or anything else: 0, the caller keeps c.
  int SetFovController(Controller* c) override;
  int SetTargetDistanceController(Controller* c) override;
  void EnableCamera(int enable) override { enabled = enable != 0; }

  bool Enabled() const { return enabled; }
  int Type() const { return type; }
  FloatController* FovTrack() const { return fovTrack; }
  FloatController* TargetDistanceTrack() const { return distanceTrack; }

  void Release(Animatable* child) override;

  /// A new camera's field of view: 45 degrees.
  static constexpr float kDefaultFov = 0.785398163f;
  /// A new camera's target distance.
  static constexpr float kDefaultTargetDistance = 160.0f;

private:
  bool Animating() const;
  int Install(FloatController*& slot, Controller* c);
  void Set(FloatController* track, float& constant, TimeValue t, float v);

  Scene* scene;
  int type;
  float fov = kDefaultFov;
  float targetDistance = kDefaultTargetDistance;
  FloatController* fovTrack = nullptr;
  FloatController* distanceTrack = nullptr;
  bool enabled = true;
};

} // namespace runtime
