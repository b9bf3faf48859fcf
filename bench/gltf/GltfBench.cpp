// Scene files with a 1,000,000-key camera animation: loading (parse and check the file, read
// the scene description, build the runtime scene), sampling the camera back out of the runtime
// scene and writing it as a new scene, each as .glb and as .gltf (base64 data URI, 43 MB).
// Reports keys a second, the time per key, the peak heap growth per key and, for the loads, the
// file's bytes a second. The save's fsync is part of a save; BM_GltfSaveWithoutSync (the same
// save into /dev/null, which takes no sync) and BM_GltfSyncOfASavedScene (the sync alone) show
// its share.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/inputs/Flight.h"
#include "bench/plugin_import/HeapCounter.h"
#include "formats/gltf/Document.h"
#include "formats/gltf/SceneReader.h"
#include "formats/gltf/SceneWriter.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/CameraSampler.h"
#include "scene/SceneBuilder.h"

namespace {

constexpr int kKeys = 1'000'000;

std::string Extension(gltf::Container container) { return container == gltf::Container::Glb ? ".glb" : ".gltf"; }

std::filesystem::path TempFile(const std::string& stem, gltf::Container container) {
  return std::filesystem::temp_directory_path() /
         ("tolvarin-bench-" + stem + "-" + std::to_string(getpid()) + Extension(container));
}

/// The 1M-key flight, written once per container for the loading benchmarks.
const std::filesystem::path& SceneFile(gltf::Container container) {
  static std::map<gltf::Container, std::filesystem::path> files;
  auto found = files.find(container);
  if (found != files.end()) return found->second;
  std::filesystem::path path = TempFile("input", container);
  gltf::Document doc = gltf::EmptyDocument();
  const gltf::CameraAnimation flight = bench::MakeFlight(kKeys);
  if (!gltf::WriteScene(doc, &flight, path)) path.clear();
  return files.emplace(container, path).first->second;
}

struct Removal {
  ~Removal() {
    for (auto container : {gltf::Container::Glb, gltf::Container::Gltf}) {
      std::error_code ec;
      std::filesystem::remove(TempFile("input", container), ec);
      std::filesystem::remove(TempFile("output", container), ec);
      std::filesystem::remove(TempFile("null", container), ec);
    }
  }
} removal;

/// Keys a second, the time per key and the peak heap growth per key; bytes a second of a file of
/// fileBytes when it is not 0.
void Report(benchmark::State& state, const heap::Cost& cost, std::uintmax_t fileBytes = 0) {
  state.SetItemsProcessed(state.iterations() * kKeys);
  if (fileBytes > 0) state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileBytes));
  if (state.iterations() > 0) {
    state.counters["ns_per_key"] = cost.seconds * 1e9 / (static_cast<double>(state.iterations()) * kKeys);
  }
  state.counters["peak_bytes_per_key"] = static_cast<double>(cost.peak) / kKeys;
}

gltf::Result<gltf::Document> Load(gltf::Container container) {
  const std::filesystem::path& file = SceneFile(container);
  if (file.empty()) return gltf::Error{"the input scene could not be written"};
  return gltf::LoadDocument(file);
}

/// Writes the input before the timed loop starts; false (and the benchmark skipped) when it
/// cannot be written.
bool Prepare(benchmark::State& state, gltf::Container container) {
  if (!SceneFile(container).empty()) return true;
  state.SkipWithError("the input scene could not be written");
  return false;
}

std::uintmax_t FileSize(gltf::Container container) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(SceneFile(container), ec);
  return ec ? 0 : size;
}

// The whole road of `tolvarin export` up to the module: file, description, runtime scene.
void BM_GltfLoadAndBuild(benchmark::State& state, gltf::Container container) {
  if (!Prepare(state, container)) return;
  heap::Cost cost;
  for (auto _ : state) {
    std::string failure;
    cost.Measure([&] {
      auto doc = Load(container);
      if (!doc) {
        failure = doc.error().message;
        return;
      }
      auto description = gltf::ReadScene(*doc, {});
      if (!description) {
        failure = description.error().message;
        return;
      }
      runtime::Scene scene;
      if (gltf::Status s = gltf::BuildScene(*description, scene); !s) failure = s.error().message;
      benchmark::DoNotOptimize(scene.Root().ChildCount());
    });
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  }
  Report(state, cost, FileSize(container));
}
BENCHMARK_CAPTURE(BM_GltfLoadAndBuild, glb, gltf::Container::Glb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GltfLoadAndBuild, gltf, gltf::Container::Gltf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stages of the load one at a time, to see which one holds it back.
void BM_GltfLoadDocument(benchmark::State& state, gltf::Container container) {
  if (!Prepare(state, container)) return;
  heap::Cost cost;
  for (auto _ : state) {
    bool ok = false;
    cost.Measure([&] { ok = Load(container).ok(); });
    if (!ok) {
      state.SkipWithError("the scene did not load");
      return;
    }
  }
  Report(state, cost, FileSize(container));
}
BENCHMARK_CAPTURE(BM_GltfLoadDocument, glb, gltf::Container::Glb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GltfLoadDocument, gltf, gltf::Container::Gltf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GltfReadScene(benchmark::State& state) {
  auto doc = Load(gltf::Container::Glb);
  if (!doc) {
    state.SkipWithError(doc.error().message.c_str());
    return;
  }
  heap::Cost cost;
  for (auto _ : state) {
    bool ok = false;
    cost.Measure([&] { ok = gltf::ReadScene(*doc, {}).ok(); });
    if (!ok) {
      state.SkipWithError("the scene description was refused");
      return;
    }
  }
  Report(state, cost);
}
BENCHMARK(BM_GltfReadScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GltfBuildScene(benchmark::State& state) {
  auto doc = Load(gltf::Container::Glb);
  if (!doc) {
    state.SkipWithError(doc.error().message.c_str());
    return;
  }
  auto description = gltf::ReadScene(*doc, {});
  if (!description) {
    state.SkipWithError(description.error().message.c_str());
    return;
  }
  heap::Cost cost;
  for (auto _ : state) {
    bool ok = false;
    cost.Measure([&] {
      runtime::Scene scene;
      ok = gltf::BuildScene(*description, scene).ok();
    });
    if (!ok) {
      state.SkipWithError("the runtime refused the scene");
      return;
    }
  }
  Report(state, cost);
}
BENCHMARK(BM_GltfBuildScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// What `tolvarin import` does after the module: the new camera's keys back out of the runtime.
void BM_GltfSampleCamera(benchmark::State& state) {
  auto doc = Load(gltf::Container::Glb);
  if (!doc) {
    state.SkipWithError(doc.error().message.c_str());
    return;
  }
  auto description = gltf::ReadScene(*doc, {});
  runtime::Scene scene;
  if (!description || !gltf::BuildScene(*description, scene) || scene.Root().ChildCount() != 1) {
    state.SkipWithError("the runtime scene could not be built");
    return;
  }
  runtime::Node& camera = *scene.Root().Child(0);
  heap::Cost cost;
  for (auto _ : state) {
    bool ok = false;
    cost.Measure([&] {
      auto sampled = scene::SampleCamera(camera, scene::kDefaultAspect, scene::kYUp);
      ok = sampled && sampled->times.size() == static_cast<std::size_t>(kKeys);
    });
    if (!ok) {
      state.SkipWithError("the camera was not sampled at every key");
      return;
    }
  }
  Report(state, cost);
}
BENCHMARK(BM_GltfSampleCamera)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new scene with the 1M-key camera written into the page cache (temporary file, sync, rename).
void Save(benchmark::State& state, const std::filesystem::path& out) {
  const gltf::CameraAnimation flight = bench::MakeFlight(kKeys);
  heap::Cost cost;
  for (auto _ : state) {
    std::string failure;
    cost.Measure([&] {
      gltf::Document doc = gltf::EmptyDocument();
      if (gltf::Status s = gltf::WriteScene(doc, &flight, out); !s) failure = s.error().message;
    });
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  }
  Report(state, cost);
}

void BM_GltfSave(benchmark::State& state, gltf::Container container) {
  Save(state, TempFile("output", container));
}
BENCHMARK_CAPTURE(BM_GltfSave, glb, gltf::Container::Glb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GltfSave, gltf, gltf::Container::Gltf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same save into /dev/null (through a link whose name gives the container): a device is
// written in place and never synced.
void BM_GltfSaveWithoutSync(benchmark::State& state, gltf::Container container) {
  const std::filesystem::path link = TempFile("null", container);
  std::error_code ec;
  std::filesystem::remove(link, ec);
  std::filesystem::create_symlink("/dev/null", link, ec);
  if (ec) {
    state.SkipWithError("no link to /dev/null");
    return;
  }
  Save(state, link);
}
BENCHMARK_CAPTURE(BM_GltfSaveWithoutSync, glb, gltf::Container::Glb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GltfSaveWithoutSync, gltf, gltf::Container::Gltf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fsync of a saved scene's bytes, freshly written into the page cache: what durability costs.
void BM_GltfSyncOfASavedScene(benchmark::State& state, gltf::Container container) {
  const std::filesystem::path& scene = SceneFile(container);
  std::vector<char> bytes(FileSize(container));
  const int in = ::open(scene.c_str(), O_RDONLY);
  const bool read = in >= 0 && ::read(in, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (in >= 0) ::close(in);
  if (!read || bytes.empty()) {
    state.SkipWithError("the input scene could not be read");
    return;
  }
  const std::filesystem::path out = TempFile("output", container);
  for (auto _ : state) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const auto start = std::chrono::steady_clock::now();
    const bool synced = written && ::fsync(fd) == 0;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (fd >= 0) ::close(fd);
    if (!synced) {
      state.SkipWithError("the scene's bytes could not be written and synced");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_GltfSyncOfASavedScene, glb, gltf::Container::Glb)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_GltfSyncOfASavedScene, gltf, gltf::Container::Gltf)->Unit(benchmark::kMillisecond)->UseManualTime();

// `tolvarin import --scene`: the 1M-key scene loaded (not timed) and written with a camera added,
// its 43 MB data URI written back from its string.
void BM_GltfSaveOverABase(benchmark::State& state, gltf::Container container) {
  if (!Prepare(state, container)) return;
  gltf::CameraAnimation camera = bench::MakeFlight(2);
  const std::filesystem::path out = TempFile("output", container);
  heap::Cost cost;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = Load(container);
    state.ResumeTiming();
    if (!doc) {
      state.SkipWithError(doc.error().message.c_str());
      return;
    }
    std::string failure;
    cost.Measure([&] {
      if (gltf::Status s = gltf::WriteScene(*doc, &camera, out); !s) failure = s.error().message;
    });
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  }
  Report(state, cost, FileSize(container));
}
BENCHMARK_CAPTURE(BM_GltfSaveOverABase, glb, gltf::Container::Glb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GltfSaveOverABase, gltf, gltf::Container::Gltf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
