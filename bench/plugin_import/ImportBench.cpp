// Import end to end through the loaded module: DoImport of exporter-style scripts of 10,000,
// 100,000 and 1,000,000 data lines into a fresh runtime scene, prompts suppressed. Reports the
// time per line, lines a second and the peak heap growth per line during the import; and the
// sampling of the imported camera that the command-line tool does after the module.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "bench/plugin_import/HeapCounter.h"
#include "runtime/module/Module.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/SceneHost.h"
#include "scene/CameraSampler.h"

namespace {

runtime::Module* LoadedModule() {
  static base::Result<runtime::Module> module = runtime::Module::Open(TOLVARIN_MODULE_PATH);
  if (!module) {
    std::cerr << "cannot load the module: " << module.error().message << "\n";
    return nullptr;
  }
  return &module.value();
}

/// Lines a second, the time per line and the peak heap growth per line.
void ReportPerLine(benchmark::State& state, const heap::Cost& cost, int lines) {
  const double perLine = cost.seconds / (static_cast<double>(state.iterations()) * lines);
  state.counters["ns_per_line"] = perLine * 1e9;
  state.counters["lines_per_s"] = 1.0 / perLine;
  state.counters["peak_bytes_per_line"] = static_cast<double>(cost.peak) / lines;
}

/// A script of `lines` data lines as the exporter writes them, a camera flying a wavy path while
/// it turns; written once per size into the temporary folder and kept in the page cache.
const std::string& ScriptOf(int lines) {
  static std::map<int, std::string> paths;
  auto found = paths.find(lines);
  if (found != paths.end()) return found->second;
  const std::string path = "/tmp/tolvarin-import-bench-" + std::to_string(lines) + ".scr";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) {
    std::fputs("Vista Script File\n\n", file);
    for (int i = 0; i < lines; ++i) {
      const double s = i * 0.001;
      std::fprintf(file, "%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf\n", 500.0 * std::sin(s), 300.0 * std::cos(s),
                   40.0 + 10.0 * std::sin(3.0 * s), 0.3 * std::sin(7.0 * s), std::fmod(s, 6.28) - 3.14,
                   0.5 * std::cos(5.0 * s));
    }
    std::fclose(file);
  }
  return paths.emplace(lines, path).first->second;
}

void BM_ImportThroughModule(benchmark::State& state) {
  runtime::Module* module = LoadedModule();
  if (module == nullptr) {
    state.SkipWithError("module not loaded");
    return;
  }
  const int lines = static_cast<int>(state.range(0));
  const std::string& path = ScriptOf(lines);
  heap::Cost cost;
  for (auto _ : state) {
    runtime::Scene scene;
    runtime::SceneHost host(scene);
    auto importer = module->CreateSceneImporter();
    if (!importer) {
      state.SkipWithError(importer.error().message.c_str());
      return;
    }
    int result = 0;
    const double taken = cost.Measure([&] { result = (*importer)->DoImport(path.c_str(), &host.Import(), &host, 1); });
    if (result != 1) {
      state.SkipWithError("the import failed");
      return;
    }
    state.SetIterationTime(taken);
  }
  ReportPerLine(state, cost, lines);
}
BENCHMARK(BM_ImportThroughModule)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What `tolvarin import` does with the camera the module made before it writes the scene file:
// its world transform at every key, from the relative TCB rotation keys of the import. Each
// iteration samples a newly imported camera (the import itself untimed), so that the one-time
// build of the accumulated rotations is counted as the tool pays it.
void BM_SampleImportedCamera(benchmark::State& state) {
  runtime::Module* module = LoadedModule();
  if (module == nullptr) {
    state.SkipWithError("module not loaded");
    return;
  }
  const int lines = static_cast<int>(state.range(0));
  const std::string& path = ScriptOf(lines);
  heap::Cost cost;
  for (auto _ : state) {
    runtime::Scene scene;
    runtime::SceneHost host(scene);
    auto importer = module->CreateSceneImporter();
    if (!importer || (*importer)->DoImport(path.c_str(), &host.Import(), &host, 1) != 1 ||
        scene.Root().ChildCount() == 0) {
      state.SkipWithError("the import failed");
      return;
    }
    runtime::Node& camera = *scene.Root().Child(scene.Root().ChildCount() - 1);
    // Kept past the timed call, so that freeing the samples is not timed.
    std::optional<decltype(scene::SampleCamera(camera, scene::kDefaultAspect, scene::kYUp))> sampled;
    const double taken = cost.Measure([&] { sampled.emplace(scene::SampleCamera(camera, scene::kDefaultAspect, scene::kYUp)); });
    if (!*sampled || (*sampled)->times.size() != static_cast<std::size_t>(lines)) {
      state.SkipWithError("the camera was not sampled at every key");
      return;
    }
    state.SetIterationTime(taken);
  }
  ReportPerLine(state, cost, lines);
}
BENCHMARK(BM_SampleImportedCamera)->Arg(10'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
