// The scene-related global host functions (host/sdk/Globals.h) and the active scene they act on.
#include "host/sdk/Globals.h"

#include "runtime/scene/ActiveScene.h"
#include "runtime/scene/SceneGraph.h"

namespace runtime {
namespace {
// Not owned. The functions below use it whenever it is not null, so it must point to a live scene.
Scene* activeScene = nullptr;
} // namespace

Scene* ActiveScene() { return activeScene; }
void SetActiveScene(Scene* scene) { activeScene = scene; }

// `previous` is initialized before the body replaces the active scene. Scopes must end in reverse
// order: with B inside A, the end of B brings back A.
ActiveSceneScope::ActiveSceneScope(Scene& scene) : previous(activeScene) { activeScene = &scene; }
// Also overrides a SetActiveScene call made during the scope.
ActiveSceneScope::~ActiveSceneScope() { activeScene = previous; }

} // namespace runtime

int GetTicksPerFrame() {
  const runtime::Scene* s = runtime::ActiveScene();
  return s != nullptr ? s->TicksPerFrame() : 160;
}

TimeValue GetAnimStart() {
  const runtime::Scene* s = runtime::ActiveScene();
  return s != nullptr ? s->AnimRange().Start() : 0;
}

TimeValue GetAnimEnd() {
  const runtime::Scene* s = runtime::ActiveScene();
  // At the default 160 ticks a frame, 16000 is frame 100.
  return s != nullptr ? s->AnimRange().End() : 16000;
}

void SuspendAnimate() {
  if (runtime::Scene* s = runtime::ActiveScene()) s->SuspendAnimate();
}

void ResumeAnimate() {
  if (runtime::Scene* s = runtime::ActiveScene()) s->ResumeAnimate();
}

void AnimateOn() {
  if (runtime::Scene* s = runtime::ActiveScene()) s->AnimateOn();
}

void AnimateOff() {
  if (runtime::Scene* s = runtime::ActiveScene()) s->AnimateOff();
}

BOOL IsAnimating() {
  const runtime::Scene* s = runtime::ActiveScene();
  // Without a scene this is FALSE, even after AnimateOn, which then had nothing to act on.
  return s != nullptr && s->IsAnimating() ? TRUE : FALSE;
}
