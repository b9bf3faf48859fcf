// Writes the input of the whole-process plot figure: a scene whose camera flies 100,000 frames over
// a terrain of 1,000,000 triangles.
// Usage: bench_plot_scene [FILE] [FRAMES] [TRIANGLES]   (default: plot-100k.glb, 100000, 1000000)
#include <cstdio>
#include <cstdlib>

#include "bench/plot/PlotScene.h"

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "plot-100k.glb";
  const long frames = argc > 2 ? std::atol(argv[2]) : 100'000;
  const long triangles = argc > 3 ? std::atol(argv[3]) : 1'000'000;
  if (frames < 2 || triangles < 2) {
    std::fprintf(stderr, "bench_plot_scene: FRAMES and TRIANGLES must be at least 2\n");
    return 2;
  }
  if (!plotbench::WritePlotScene(path, static_cast<std::size_t>(frames), static_cast<std::size_t>(triangles))) {
    std::fprintf(stderr, "bench_plot_scene: cannot write %s\n", path);
    return 1;
  }
  std::printf("%s\n", path);
  return 0;
}
