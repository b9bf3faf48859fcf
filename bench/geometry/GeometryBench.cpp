// Per-frame export sampling and per-line import geometry, the work the 1,000,000-line export and
// import do besides the text.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/inputs/Flight.h"
#include "geometry/CameraKeyRecord.h"
#include "geometry/CameraSampling.h"
#include "geometry/KeyOrientation.h"
#include "host/geometry/Quat.h"

namespace {

constexpr std::size_t kFrames = 4096; // a power of two: the index wraps with a mask

// A camera flight: world transforms with a little scale, turning a few degrees a frame.
const std::vector<Matrix3>& Flight() {
  static const std::vector<Matrix3> flight = [] {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<Matrix3> f;
    f.reserve(kFrames);
    Matrix3 m = RotateYPRMatrix(0.3f, 1.0f, -0.2f);
    for (std::size_t i = 0; i < kFrames; ++i) {
      const Point3 axis{u(rng), u(rng), u(rng)};
      m = m * RotAngleAxisMatrix(Normalize(axis), 0.05f);
      Matrix3 w = m;
      w.Scale({1.01f, 0.99f, 1.02f});
      w.SetTrans({100.0f * u(rng), 100.0f * u(rng), 10.0f * u(rng)});
      f.push_back(w);
    }
    return f;
  }();
  return flight;
}

// The six fields of each line as the 4.0 writer prints them and the reader converts them.
const std::vector<std::array<double, 6>>& Lines() {
  static const std::vector<std::array<double, 6>> lines = [] {
    std::vector<std::array<double, 6>> l;
    l.reserve(kFrames);
    for (const Matrix3& m : Flight()) {
      const CameraSample s = SampleVersion4(m);
      const float v[6] = {s.position.x, s.position.y, s.position.z, s.bank, s.heading, s.pitch};
      std::array<double, 6> fields{};
      for (int i = 0; i < 6; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%10.2lf", static_cast<double>(v[i]));
        fields[i] = std::strtod(text, nullptr);
      }
      l.push_back(fields);
    }
    return l;
  }();
  return lines;
}

void SampleVersion4PerFrame(benchmark::State& state) {
  const std::vector<Matrix3>& flight = Flight();
  std::size_t i = 0;
  for (auto _ : state) {
    CameraSample s = SampleVersion4(flight[i++ & (kFrames - 1)]);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SampleVersion4PerFrame);

void SampleClassicPerFrame(benchmark::State& state) {
  const std::vector<Matrix3>& flight = Flight();
  std::size_t i = 0;
  for (auto _ : state) {
    CameraSample s = SampleClassic(flight[i++ & (kFrames - 1)], 160.0f);
    s.focalLength = FocalLength(0.87266463f);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SampleClassicPerFrame);

void MakeCameraKeyRecordPerLine(benchmark::State& state) {
  const auto& lines = Lines();
  std::size_t i = 0;
  for (auto _ : state) {
    CameraKeyRecord r = MakeCameraKeyRecord(static_cast<int>(i + 1), lines[i & (kFrames - 1)].data());
    ++i;
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MakeCameraKeyRecordPerLine);

// What the import does per data line: the record, its relative rotation from the previous
// record, and that rotation as a normalized quaternion and angle-axis key value.
void ImportGeometryPerLine(benchmark::State& state) {
  const auto& lines = Lines();
  std::size_t i = 0;
  KeyDirections previous{kRestView, kRestUp};
  for (auto _ : state) {
    const CameraKeyRecord r = MakeCameraKeyRecord(static_cast<int>(i + 1), lines[i & (kFrames - 1)].data());
    ++i;
    const KeyDirections current = DirectionsOf(r);
    Quat q(OrientFromPrevious(current, previous));
    q.Normalize();
    AngAxis key(q);
    benchmark::DoNotOptimize(key);
    previous = current;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ImportGeometryPerLine);

// The records' directions of the 1,000,000 lines of a flight script, each field printed as the
// script has it and read back, as the import reads them.
const std::vector<KeyDirections>& FlightDirections(bench::Turns turns) {
  static std::vector<KeyDirections> tables[2];
  std::vector<KeyDirections>& table = tables[turns == bench::Turns::smooth ? 0 : 1];
  if (table.empty()) {
    constexpr int kLines = 1000000;
    bench::FlightLines flight(turns);
    table.reserve(kLines);
    for (int line = 1; line <= kLines; ++line) {
      double printed[6], read[6];
      flight.Next(printed);
      for (int i = 0; i < 6; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%10.2lf", printed[i]);
        read[i] = std::strtod(text, nullptr);
      }
      table.push_back(DirectionsOf(MakeCameraKeyRecord(line, read)));
    }
  }
  return table;
}

// The orientation chain of an import: every record's rotation key in order, from the records'
// directions (computed beforehand, as the import does).
void OrientationChain(benchmark::State& state, bench::Turns turns) {
  const std::vector<KeyDirections>& records = FlightDirections(turns);
  for (auto _ : state) {
    RelativeRotationKeys chain;
    for (const KeyDirections& record : records) {
      AngAxis key = chain.Next(record);
      benchmark::DoNotOptimize(key);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
BENCHMARK_CAPTURE(OrientationChain, smooth_1m, bench::Turns::smooth)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OrientationChain, random_1m, bench::Turns::random)->Unit(benchmark::kMillisecond);

} // namespace
