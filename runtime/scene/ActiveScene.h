#pragma once
// The process's active scene: the one the host's global functions (GetTicksPerFrame,
// GetAnimStart, AnimateOn, ...) act on. Without one they give defaults: 160 ticks a frame, the
// range 0 to 16000, animate mode off, and the mode functions do nothing.
namespace runtime {

class Scene;

/// The active scene, or null.
Scene* ActiveScene();
/// Makes scene (or none) the active scene.
void SetActiveScene(Scene* scene);

/// Makes a scene active for its lifetime and restores the previous one afterwards.
class ActiveSceneScope {
public:
  explicit ActiveSceneScope(Scene& scene);
  ~ActiveSceneScope();
  ActiveSceneScope(const ActiveSceneScope&) = delete;
  ActiveSceneScope& operator=(const ActiveSceneScope&) = delete;

private:
  Scene* previous;
};

} // namespace runtime
