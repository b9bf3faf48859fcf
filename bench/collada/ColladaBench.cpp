// A Collada flight of 100,000 keys (bench::WriteColladaFlight: a matrix and an xfov keyed at every
// frame, 17 MB), read in this process: the file's facts (its XML, cameras and animations) and the
// whole read into the scene description, assimp's share on the file without its animations
// included. The whole-process figure is in bench/README.md.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/inputs/Flight.h"
#include "formats/assimp/ColladaFacts.h"
#include "formats/assimp/SceneReader.h"

namespace {

constexpr int kKeys = 100'000;

const std::vector<std::uint8_t>& Flight() {
  static const std::vector<std::uint8_t> bytes = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench-collada-100k.dae";
    if (!bench::WriteColladaFlight(path, kKeys)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return b;
  }();
  return bytes;
}

void BM_ColladaFacts(benchmark::State& state) {
  const auto& bytes = Flight();
  for (auto _ : state) {
    auto facts = assimp::ReadColladaFacts(bytes, {});
    if (!facts) state.SkipWithError(facts.error().message.c_str());
    benchmark::DoNotOptimize(facts);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["ns_per_key"] = benchmark::Counter(static_cast<double>(state.iterations()) * kKeys,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ColladaFacts)->Unit(benchmark::kMillisecond);

void BM_ColladaReadScene(benchmark::State& state) {
  const auto& bytes = Flight();
  for (auto _ : state) {
    auto scene = assimp::ReadScene(bytes, assimp::FileKind::Collada, "flight.dae", formats::ReadOptions{});
    if (!scene) state.SkipWithError(scene.error().message.c_str());
    benchmark::DoNotOptimize(scene);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ColladaReadScene)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
