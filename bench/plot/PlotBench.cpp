// A 100,000-frame flight over a 1,000,000-triangle terrain on a 1600 x 1200 sheet with 8 views
// from the camera: the whole plot (prepare and write) for each format, and its stages alone:
// rasterising the terrain, the vertex normals, one view, preparing the sheet, drawing it onto an
// image, the relief image and the contours.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/plot/SyntheticInputs.h"
#include "plot/Contours.h"
#include "plot/PlotFile.h"
#include "plot/Relief.h"
#include "plot/TerrainNormals.h"

namespace {

constexpr std::size_t kFrames = 100'000;
constexpr std::size_t kTriangles = 1'000'000;
constexpr int kViews = 8;

// Built on the first call and shared by the benchmarks after that, so whichever code calls first
// pays for generating the flight.
const plot::Flight& TheFlight() {
  static const plot::Flight flight = plotbench::MakeLoopFlight(kFrames);
  return flight;
}

const plot::Terrain& TheTerrain() {
  static const plot::Terrain terrain = plotbench::MakeHills(kTriangles);
  return terrain;
}

plot::SheetOptions Options() {
  plot::SheetOptions options;
  // The frame numbers are fixed text and have to follow kFrames: 100,000 frames counted from 0 end
  // at 99999.
  options.caption = "bench.glb  camera 'Camera'  frames 0-99999";
  options.views = kViews;
  return options;
}

const plot::Sheet& TheSheet() {
  // Prepared once for the benchmarks that need a finished sheet. No benchmark state is at hand
  // here to mark as failed, so an error goes to stderr.
  static const plot::Sheet sheet = [] {
    plot::Sheet s;
    if (base::Status st = s.Prepare(TheFlight(), TheTerrain(), Options()); !st) std::fprintf(stderr, "%s\n", st.error().What().c_str());
    return s;
  }();
  return sheet;
}

// The process id keeps two runs at the same time from writing the same file; extension brings its
// own dot, so process 4321 with ".png" gets tolvarin-bench-plot-4321.png.
std::string OutputPath(const char* extension) {
  return (std::filesystem::temp_directory_path() /
          ("tolvarin-bench-plot-" + std::to_string(::getpid()) + extension))
      .string();
}

void BM_RasteriseTerrain(benchmark::State& state) {
  // Taking the layout from the prepared sheet gives the grid a real plot uses, and doing it before
  // the loop keeps the preparation out of the timing.
  const plot::GridLayout layout = TheSheet().Grid().Layout();
  plot::HeightGrid grid;
  for (auto _ : state) {
    if (base::Status st = plot::RasteriseTerrain(TheTerrain(), layout, grid); !st) state.SkipWithError(st.error().What().c_str());
    benchmark::DoNotOptimize(grid.MaxHeight());
  }
  // Three indices make one triangle. The count comes from the mesh because MakeHills only comes
  // close to the number asked for.
  state.counters["triangles"] = static_cast<double>(TheTerrain().indices.size() / 3);
  // The cast comes before the product, so the multiplication is done in double and cannot overflow
  // an int.
  state.counters["nodes"] = static_cast<double>(layout.columns) * layout.rows;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(TheTerrain().indices.size() / 3));
}
BENCHMARK(BM_RasteriseTerrain)->Unit(benchmark::kMillisecond);

void BM_SmoothNormals(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plot::SmoothNormals(TheTerrain()));
}
BENCHMARK(BM_SmoothNormals)->Unit(benchmark::kMillisecond);

/// One of the sheet's views, at the size the sheet draws it.
void BM_RenderView(benchmark::State& state) {
  const plot::Sheet& sheet = TheSheet();
  const std::vector<Point3> normals = plot::SmoothNormals(TheTerrain());
  const plot::ViewTerrain view{&TheTerrain(), normals, sheet.Grid().MinHeight(), sheet.Grid().MaxHeight()};
  // Index 1 picks the box here and the camera frame in the loop; the two must stay equal for the
  // view to have its own size.
  const plot::PageBox& box = sheet.ViewBoxes().at(1);
  // The cast drops the fraction, so a product of 380.7 gives 380 pixels.
  const int width = static_cast<int>(box.Width() * plot::Sheet::kViewPixelsPerUnit);
  const int height = static_cast<int>(box.Height() * plot::Sheet::kViewPixelsPerUnit);
  for (auto _ : state) {
    benchmark::DoNotOptimize(plot::RenderView(view, TheFlight().frames[sheet.ViewFrames().at(1)], width, height));
  }
  state.counters["pixels"] = static_cast<double>(width) * height;
}
BENCHMARK(BM_RenderView)->Unit(benchmark::kMillisecond);

void BM_PrepareSheet(benchmark::State& state) {
  // One sheet is prepared again in each iteration, whereas BM_PlotFile starts each iteration with
  // a new one.
  plot::Sheet sheet;
  for (auto _ : state) {
    if (base::Status st = sheet.Prepare(TheFlight(), TheTerrain(), Options()); !st) state.SkipWithError(st.error().What().c_str());
    benchmark::DoNotOptimize(sheet.BelowGround().size());
  }
}
BENCHMARK(BM_PrepareSheet)->Unit(benchmark::kMillisecond);

void BM_ReliefImage(benchmark::State& state) {
  for (auto _ : state) {
    cairo_surface_t* image = plot::MakeReliefImage(TheSheet().Grid());
    benchmark::DoNotOptimize(image);
    // The caller owns the image, so each iteration must release it or the images pile up; the
    // release is part of the measured time.
    cairo_surface_destroy(image);
  }
}
BENCHMARK(BM_ReliefImage)->Unit(benchmark::kMillisecond);

void BM_TraceContours(benchmark::State& state) {
  const plot::HeightGrid& grid = TheSheet().Grid();
  const double interval = plot::ContourInterval(grid);
  std::size_t segments = 0;
  for (auto _ : state) {
    // Starting again from zero makes the counter the segments of one tracing: three iterations of
    // 1,000 segments report 1,000, not 3,000. The callback only counts, so no drawing is timed.
    segments = 0;
    plot::TraceContours(grid, interval, 5, [&](float, float, float, float, bool) { ++segments; });
  }
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_TraceContours)->Unit(benchmark::kMillisecond);

void BM_DrawOntoImage(benchmark::State& state) {
  const plot::Sheet& sheet = TheSheet();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheet.Width(), sheet.Height());
  for (auto _ : state) {
    // A new context starts each drawing from cairo's default state, while the surface is reused
    // and its creation stays untimed.
    cairo_t* cr = cairo_create(surface);
    sheet.Draw(cr);
    // A cairo context keeps its first error, so one check after Draw also finds a failure from
    // early in the drawing.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) state.SkipWithError(cairo_status_to_string(cairo_status(cr)));
    cairo_destroy(cr);
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_DrawOntoImage)->Unit(benchmark::kMillisecond);

/// The goal: prepare and write, as `tolvarin plot` will once the scene is loaded.
void BM_PlotFile(benchmark::State& state, plot::PlotFormat format, const char* extension) {
  // Both inputs are built before the loop; otherwise, when this benchmark runs alone, its first
  // iteration would also time generating them.
  TheFlight();
  TheTerrain();
  const std::string path = OutputPath(extension);
  for (auto _ : state) {
    plot::Sheet sheet;
    if (base::Status st = sheet.Prepare(TheFlight(), TheTerrain(), Options()); !st) state.SkipWithError(st.error().What().c_str());
    if (base::Status st = plot::WritePlotFile(path, format, sheet); !st) state.SkipWithError(st.error().What().c_str());
  }
  // With an error_code these calls report a missing file without throwing. The size must be read
  // before the file is removed.
  std::error_code ec;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
  std::filesystem::remove(path, ec);
}
// The second argument only names the case, as in BM_PlotFile/Png; format and extension are passed
// on separately and must be kept matching by hand.
BENCHMARK_CAPTURE(BM_PlotFile, Png, plot::PlotFormat::Png, ".png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlotFile, Svg, plot::PlotFormat::Svg, ".svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlotFile, Pdf, plot::PlotFormat::Pdf, ".pdf")->Unit(benchmark::kMillisecond);

} // namespace
