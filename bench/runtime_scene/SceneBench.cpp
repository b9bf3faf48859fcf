// What an export and an import cost the scene: filling key tables through the KeyInterface,
// evaluating a keyed camera node's world transform frame by frame, and the key-range walk.
#include <benchmark/benchmark.h>

#include <cmath>

#include "runtime/scene/Camera.h"
#include "runtime/scene/KeyRange.h"
#include "runtime/scene/SampledControllers.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/TcbControllers.h"

namespace {

constexpr int kTicksPerFrame = 160;

// A flight: position and rotation keys on every frame, as an import makes them.
void FillPosition(KeyInterface& keys, int n) {
  keys.SetNumKeys(n);
  TcbKey k;
  for (int i = 0; i < n; ++i) {
    k.time = i * kTicksPerFrame;
    k.point = Point3(std::sin(i * 0.01f) * 100.0f, i * 0.5f, std::cos(i * 0.003f) * 20.0f);
    keys.SetKey(i, k);
  }
  keys.SortKeys();
}

void FillRotation(KeyInterface& keys, int n) {
  keys.SetNumKeys(n);
  TcbKey k;
  for (int i = 0; i < n; ++i) {
    k.time = i * kTicksPerFrame;
    k.rotation = AngAxis(Normalize(Point3(std::sin(i * 0.1f), 1.0f, 0.3f)), 0.01f);
    keys.SetKey(i, k);
  }
  keys.SortKeys();
}

void BM_FillTcbKeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    runtime::TcbPositionController position;
    runtime::TcbRotationController rotation;
    FillPosition(position, n);
    FillRotation(rotation, n);
    benchmark::DoNotOptimize(position.GetNumKeys());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FillTcbKeys)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

struct KeyedCamera {
  explicit KeyedCamera(int n) {
    node = scene.CreateNode(nullptr, "camera");
    node->AttachObject(new runtime::Camera(&scene));
    auto* position = new runtime::TcbPositionController();
    auto* rotation = new runtime::TcbRotationController();
    FillPosition(*position, n);
    FillRotation(*rotation, n);
    node->Transform()->SetPositionController(position);
    node->Transform()->SetRotationController(rotation);
  }
  runtime::Scene scene;
  runtime::Node* node;
};

// Every frame in order, as the export samples; the first pass also builds the rotation cache.
void BM_WorldTransformPerFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  KeyedCamera camera(n);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(camera.node->GetWorldTransform(i * kTicksPerFrame + 37));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WorldTransformPerFrame)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Random access: no help from the cursor.
void BM_WorldTransformScattered(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  KeyedCamera camera(n);
  unsigned step = 0;
  for (auto _ : state) {
    step = step * 1664525u + 1013904223u;
    benchmark::DoNotOptimize(camera.node->GetWorldTransform(static_cast<TimeValue>(step % static_cast<unsigned>(n)) * kTicksPerFrame + 37));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldTransformScattered)->Arg(1000000);

// A keyed camera at the bottom of a chain of depth - 1 ancestors, each a step up and a little
// turned; the ancestors stand still, or (moving) each has a position and a rotation key every
// ten frames.
struct DeepCamera {
  DeepCamera(int depth, bool moving, int frames) {
    runtime::Node* parent = nullptr;
    for (int i = 1; i < depth; ++i) {
      parent = scene.CreateNode(parent, "rig");
      if (!moving) {
        Matrix3 step = RotateZMatrix(0.001f);
        step.SetTrans({0.0f, 1.0f, 0.0f});
        parent->SetTransform(0, step);
        continue;
      }
      auto* position = new runtime::SampledPositionController();
      auto* rotation = new runtime::SampledRotationController();
      for (int f = 0; f <= frames; f += 10) {
        (void)position->AppendKey(f * kTicksPerFrame, {0.001f * f, 1.0f, 0.0f});
        (void)rotation->AppendKey(f * kTicksPerFrame, Quat(RotateZMatrix(0.0001f * f)));
      }
      parent->Transform()->SetPositionController(position);
      parent->Transform()->SetRotationController(rotation);
    }
    camera = scene.CreateNode(parent, "camera");
    camera->AttachObject(new runtime::Camera(&scene));
    auto* position = new runtime::TcbPositionController();
    auto* rotation = new runtime::TcbRotationController();
    FillPosition(*position, frames);
    FillRotation(*rotation, frames);
    camera->Transform()->SetPositionController(position);
    camera->Transform()->SetRotationController(rotation);
  }
  runtime::Scene scene;
  runtime::Node* camera = nullptr;
};

// One world transform per frame in order, as the export samples, for a camera below still
// ancestors (the time per sample should not grow with the depth) or below moving ones.
void BM_WorldTransformDeep(benchmark::State& state) {
  constexpr int kFrames = 1000;
  DeepCamera deep(static_cast<int>(state.range(0)), state.range(1) != 0, kFrames);
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) benchmark::DoNotOptimize(deep.camera->GetWorldTransform(i * kTicksPerFrame + 37));
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_WorldTransformDeep)
    ->ArgNames({"depth", "moving"})
    ->Args({1, 0})
    ->Args({100, 0})
    ->Args({10000, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_SampledLinearPerFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  runtime::SampledRotationController rotation(runtime::Interpolation::Linear);
  rotation.Reserve(n);
  for (int i = 0; i < n; ++i) {
    Quat q(AngAxis(Normalize(Point3(1.0f, std::sin(i * 0.1f), 0.2f)), i * 0.001f));
    (void)rotation.AppendKey(i * kTicksPerFrame, q);
  }
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(rotation.Evaluate(i * kTicksPerFrame + 37));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SampledLinearPerFrame)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_KeyRange(benchmark::State& state) {
  KeyedCamera camera(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(runtime::KeyRange(*camera.node));
}
BENCHMARK(BM_KeyRange)->Arg(1000000);

} // namespace

BENCHMARK_MAIN();
