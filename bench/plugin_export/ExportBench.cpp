// Export end to end through the loaded module: the camera list, the dialog, the key-range walk,
// one host evaluation and one sample per frame, and the script written into the page cache.
// Timed by the wall clock around each export; reports the time per frame and frames a second,
// so that the 1,000,000-frame run can be set against the 10,000-frame one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "resources/resource.h"
#include "runtime/module/Module.h"
#include "runtime/scene/Camera.h"
#include "runtime/scene/SampledControllers.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/SceneHost.h"
#include "runtime/ui/MessageSink.h"
#include "runtime/ui/OpenDialog.h"
#include "runtime/ui/Operator.h"

namespace {

/// Confirms the options dialog, in the classic dialect when asked to.
class ConfirmOperator : public runtime::ui::Operator {
public:
  explicit ConfirmOperator(bool classic) : classic(classic) {}
  void Operate(runtime::ui::OpenDialog& dialog) override {
    if (classic) (void)dialog.SetCheck(IDC_WRITE_VERSION4, false);
    (void)dialog.PressEnter();
  }

private:
  bool classic;
};

// Keys every ten frames over frames 0 to frames - 1, so that every evaluation interpolates: a
// flight, or (sway) a small swing about the place a node has.
void Animate(runtime::Node* node, int frames, bool sway) {
  std::vector<TimeValue> times;
  std::vector<Point3> positions;
  std::vector<Quat> rotations;
  for (int frame = 0; frame < frames; frame += 10) {
    const float a = 0.001f * static_cast<float>(frame);
    times.push_back(frame * 160);
    if (sway) {
      positions.emplace_back(0.01f * a, 1.0f, 0.0f);
      rotations.emplace_back(RotateZMatrix(0.001f * a));
      continue;
    }
    positions.emplace_back(100.0f * a, 50.0f * a, 10.0f + a);
    Matrix3 m = RotateXMatrix(1.2f + 0.1f * a);
    m.RotateZ(a);
    rotations.emplace_back(m);
  }
  times.push_back((frames - 1) * 160);
  positions.push_back(positions.back());
  rotations.push_back(rotations.back());
  auto* position = new runtime::SampledPositionController();
  (void)position->SetKeys(times, positions);
  node->Transform()->SetPositionController(position);
  auto* rotation = new runtime::SampledRotationController();
  (void)rotation->SetKeys(times, rotations);
  node->Transform()->SetRotationController(rotation);
}

// A camera flying over frames 0 to frames - 1 below depth - 1 ancestors, each a step up and a
// little turned from the one above; they stand still unless animatedAncestors.
void BuildFlight(runtime::Scene& scene, int frames, int depth = 1, bool animatedAncestors = false) {
  runtime::Node* parent = nullptr;
  for (int i = 1; i < depth; ++i) {
    parent = scene.CreateNode(parent, "Rig");
    if (animatedAncestors) {
      Animate(parent, frames, true);
    } else {
      Matrix3 step = RotateZMatrix(0.001f);
      step.SetTrans({0.0f, 1.0f, 0.0f});
      parent->SetTransform(0, step);
    }
  }
  runtime::Node* node = scene.CreateNode(parent, "Flight");
  node->AttachObject(new runtime::Camera(&scene));
  Animate(node, frames, false);
}

/// Exports the flight; into a file in /tmp, or into /dev/null (no file to write and sync) when
/// toNull.
void ExportFrames(benchmark::State& state, bool classic, int depth = 1, bool animatedAncestors = false,
                  bool toNull = false) {
  static base::Result<runtime::Module> module = runtime::Module::Open(TOLVARIN_MODULE_PATH);
  if (!module) {
    state.SkipWithError(module.error().message.c_str());
    return;
  }
  const int frames = static_cast<int>(state.range(0));
  runtime::Scene scene;
  BuildFlight(scene, frames, depth, animatedAncestors);
  runtime::SceneHost host(scene);
  runtime::ui::RecordingSink sink;
  runtime::ui::SetMessageSink(&sink);
  ConfirmOperator user(classic);
  runtime::ui::SetOperator(&user);
  const std::string file = toNull ? "/dev/null" : "/tmp/tolvarin-bench-export-" + std::to_string(getpid()) + ".scr";
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto exporter = module->CreateSceneExporter();
    const int result = (*exporter)->DoExport(file.c_str(), &host.Export(), &host, 0, 0);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    if (result != 1) {
      state.SkipWithError("the export failed");
      break;
    }
    state.SetIterationTime(taken.count());
    seconds += taken.count();
  }
  runtime::ui::SetOperator(nullptr);
  runtime::ui::SetMessageSink(nullptr);
  if (!toNull) std::remove(file.c_str());
  if (state.iterations() == 0 || seconds <= 0) return;
  const double perFrame = seconds / (static_cast<double>(state.iterations()) * frames);
  state.counters["ns_per_frame"] = perFrame * 1e9;
  state.counters["frames_per_s"] = 1.0 / perFrame;
}

void BM_ExportVersion4(benchmark::State& state) { ExportFrames(state, false); }
void BM_ExportClassic(benchmark::State& state) { ExportFrames(state, true); }

BENCHMARK(BM_ExportVersion4)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportClassic)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// 1,000 frames of a camera at the bottom of a chain of ancestors (arguments: frames, depth, and 1
// when the ancestors move too), into /dev/null so that only the sampling and the text count: with
// still ancestors the time per frame should not grow with the depth; with moving ones it grows
// with the depth. Each export also lists the scene's nodes once.
void BM_ExportVersion4Deep(benchmark::State& state) {
  ExportFrames(state, false, static_cast<int>(state.range(1)), state.range(2) != 0, true);
}
BENCHMARK(BM_ExportVersion4Deep)
    ->ArgNames({"frames", "depth", "moving"})
    ->Args({1000, 1, 0})
    ->Args({1000, 100, 0})
    ->Args({1000, 10000, 0})
    ->Args({1000, 100, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
