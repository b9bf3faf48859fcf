/*
 * Implements a camera whose two animatable values each come from a constant or from an attached
 * float track. Getters and setters choose by whether the track is null; Install attaches a track
 * and Release forgets one.
 */
#include "runtime/scene/Camera.h"

#include "runtime/scene/ActiveScene.h"
#include "runtime/scene/ClassIds.h"
#include "runtime/scene/SceneGraph.h"

namespace runtime {

Camera::Camera(Scene* owner, int cameraType) : scene(owner), type(cameraType) {}

Camera::~Camera() {
  LeaveHolder(this);
  Discard(fovTrack);
  Discard(distanceTrack);
}

Class_ID Camera::GetClassId() { return CAMERA_OBJECT_CLASS_ID; }

Animatable* Camera::SubAnim(int i) {
  if (i == 0) return fovTrack;
  if (i == 1) return distanceTrack;
  return nullptr;
}

bool Camera::Animating() const {
  // Looked up on each call, so a camera without its own scene follows changes of the active scene.
  const Scene* s = scene != nullptr ? scene : ActiveScene();
  return s != nullptr && s->IsAnimating();
}

void Camera::Set(FloatController* track, float& constant, TimeValue t, float v) {
  if (track != nullptr) {
    track->SetValue(t, v, Animating());
  } else {
    constant = v;
  }
}

float Camera::GetFov(TimeValue t) { return fovTrack != nullptr ? fovTrack->Evaluate(t) : fov; }
void Camera::SetFov(TimeValue t, float v) { Set(fovTrack, fov, t, v); }
float Camera::GetTargetDistance(TimeValue t) { return distanceTrack != nullptr ? distanceTrack->Evaluate(t) : targetDistance; }
void Camera::SetTargetDistance(TimeValue t, float v) { Set(distanceTrack, targetDistance, t, v); }

int Camera::Install(FloatController*& slot, Controller* c) {
  FloatController* typed = AsTyped<FloatController>(c);
  if (typed == nullptr) return 0;
  // Without this test, Discard would destroy the very controller being installed.
  if (typed == slot) return 1;
  Discard(slot);
  typed->MoveTo(this, typed);
  // Set last, because Release clears any slot that holds the child it is given.
  slot = typed;
  return 1;
}

int Camera::SetFovController(Controller* c) { return Install(fovTrack, c); }
int Camera::SetTargetDistanceController(Controller* c) { return Install(distanceTrack, c); }

void Camera::Release(Animatable* child) {
  if (child == fovTrack) fovTrack = nullptr;
  if (child == distanceTrack) distanceTrack = nullptr;
}

} // namespace runtime
