// Writes the inputs of the whole-process figures into a folder: flight-1m.scr (1,000,000
// 4.0-dialect data lines), flight-1m-random.scr (the same positions, a random orientation at every
// line), flight-1m.glb and flight-1m.gltf (a camera with 1,000,000 keys, one a frame at 30 fps;
// the .gltf holds them in a data URI), and collada-100k.dae (the same flight's first 100,000 keys
// as a Collada camera, a matrix and a zoom keyed at every frame).
// Usage: bench_make_inputs [FOLDER] [COUNT]   (default: the current folder, 1000000)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/inputs/Flight.h"
#include "formats/gltf/Document.h"

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
  const int count = argc > 2 ? std::atoi(argv[2]) : 1'000'000;
  if (count < 2) {
    std::fprintf(stderr, "bench_make_inputs: COUNT must be at least 2\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string stem = count == 1'000'000 ? "flight-1m" : "flight-" + std::to_string(count);
  const std::filesystem::path script = folder / (stem + ".scr");
  if (!bench::WriteFlightScript(script, count)) {
    std::fprintf(stderr, "bench_make_inputs: cannot write %s\n", script.c_str());
    return 1;
  }
  std::printf("%s\n", script.c_str());
  const std::filesystem::path randomTurns = folder / (stem + "-random.scr");
  if (!bench::WriteFlightScript(randomTurns, count, bench::Turns::random)) {
    std::fprintf(stderr, "bench_make_inputs: cannot write %s\n", randomTurns.c_str());
    return 1;
  }
  std::printf("%s\n", randomTurns.c_str());
  const gltf::CameraAnimation flight = bench::MakeFlight(count);
  for (const char* extension : {".glb", ".gltf"}) {
    const std::filesystem::path scene = folder / (stem + extension);
    gltf::Document doc = gltf::EmptyDocument();
    if (gltf::Status s = gltf::WriteScene(doc, &flight, scene); !s) {
      std::fprintf(stderr, "bench_make_inputs: %s\n", s.error().message.c_str());
      return 1;
    }
    std::printf("%s\n", scene.c_str());
  }
  const std::filesystem::path collada = folder / "collada-100k.dae";
  if (!bench::WriteColladaFlight(collada, 100'000)) {
    std::fprintf(stderr, "bench_make_inputs: cannot write %s\n", collada.c_str());
    return 1;
  }
  std::printf("%s\n", collada.c_str());
  return 0;
}
