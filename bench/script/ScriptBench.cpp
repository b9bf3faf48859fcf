// Throughput of the script format: reading, splitting and converting 4.0-dialect lines, and
// writing 4.0 lines and classic blocks into a file. Baselines with the C library's own
// fgets/atof and fprintf show what the fast paths gain. Rates are per wall second: a write is
// done once its bytes are in the page cache, and the kernel's part of it counts.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "script/ScriptDataLine.h"
#include "script/ScriptNumber.h"
#include "script/ScriptReader.h"
#include "script/ScriptWriter.h"

namespace {

// Shared by the input file, the writers and ReportLines, so the reported rates stay true when it
// changes. The header line is not counted.
constexpr int kLineCount = 1'000'000;
// Serves the lines_per_s counter of the classic benchmark: 7 times kLineCount is 7,000,000 lines
// an iteration.
constexpr int kClassicBlockLines = 7;

// Camera-path-like values: positions in scene units, angles in radians.
const std::vector<double>& SampleValues() {
  // Built on the first call and shared afterwards; the fixed seed keeps the values the same from
  // run to run with a given standard library.
  static const std::vector<double> values = [] {
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> position(-5000.0, 5000.0);
    std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
    std::vector<double> v(4096 * 6);
    // The vector is flat, six values to a row: indices 0 to 2 of a row are a position, 3 to 5 are
    // angles. Callers step through it in sixes.
    for (std::size_t i = 0; i < v.size(); ++i) {
      v[i] = i % 6 < 3 ? position(random) : angle(random);
    }
    return v;
  }();
  return values;
}

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void WriteVersion4File(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ScriptWriter writer(file);
  writer.WriteHeader();
  const std::vector<double>& v = SampleValues();
  for (int line = 0; line < kLineCount; ++line) {
    const double* s = &v[static_cast<std::size_t>(line % 4096) * 6];
    writer.WriteVersion4Line(s[0], s[1], s[2], s[3], s[4], s[5]);
  }
  writer.Close();
}

// The 1,000,000-line input file, written once per run.
const std::string& InputPath() {
  static const std::string path = [] {
    std::string p = TempPath("bench_script_input.scr");
    WriteVersion4File(p);
    return p;
  }();
  return path;
}

// Each successful readLine must leave its line in lineBuffer, because the split takes it from
// there and not from a return value. A result other than 1 ends the loop. The sum gives every
// converted field a use, so the conversions cannot be dropped as dead code.
template <typename Convert, typename ReadLine>
double ReadData(ReadLine readLine, Convert convert) {
  double sum = 0.0;
  readLine();  // the header
  char* fields[kScriptSplitCapacity];
  while (readLine() == 1) {
    const int count = SplitScriptFields(lineBuffer, fields, kScriptSplitCapacity);
    for (int i = 0; i < count; ++i) {
      sum += convert(fields[i]);
    }
  }
  return sum;
}

void ReportLines(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLineCount);
}

/// Times read(file) over the input, opened afresh for every iteration, in lines a second.
template <typename Read>
void TimeReading(benchmark::State& state, Read read) {
  // Fetched before the loop, so that writing the input on first use stays out of the timing.
  // Opening and closing the file are timed.
  const std::string& path = InputPath();
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(read(file));
    std::fclose(file);
  }
  ReportLines(state);
}

void BM_ReadScriptLineSplitParse(benchmark::State& state) {
  TimeReading(state, [](std::FILE* file) { return ReadData([&] { return ReadScriptLine(file); }, ParseScriptNumber); });
}
BENCHMARK(BM_ReadScriptLineSplitParse)->Unit(benchmark::kMillisecond)->UseRealTime();

// Differs from BM_ReadScriptLineSplitParse in the line reader alone, so the two together show what
// ScriptReader changes. The reader is made inside the lambda because each iteration hands over a
// newly opened file.
void BM_ScriptReaderSplitParse(benchmark::State& state) {
  TimeReading(state, [](std::FILE* file) {
    ScriptReader reader(file);
    return ReadData([&] { return reader.ReadLine(); }, ParseScriptNumber);
  });
}
BENCHMARK(BM_ScriptReaderSplitParse)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fused data-line path, as an importer that wants the speed would call it.
template <typename ReadLine>
double ReadDataLines(ReadLine readLine) {
  // As in ReadData, the line passes through lineBuffer and the sum keeps the work alive. One call
  // replaces the split and the conversions, and the first count entries of values are the ones
  // added.
  double sum = 0.0;
  double values[kScriptDataFieldCount];
  readLine();  // the header
  while (readLine() == 1) {
    const int count = ParseScriptDataLine(lineBuffer, values);
    for (int i = 0; i < count; ++i) {
      sum += values[i];
    }
  }
  return sum;
}

void BM_ReadScriptLineDataLine(benchmark::State& state) {
  TimeReading(state, [](std::FILE* file) { return ReadDataLines([&] { return ReadScriptLine(file); }); });
}
BENCHMARK(BM_ReadScriptLineDataLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScriptReaderDataLine(benchmark::State& state) {
  TimeReading(state, [](std::FILE* file) {
    ScriptReader reader(file);
    return ReadDataLines([&] { return reader.ReadLine(); });
  });
}
BENCHMARK(BM_ScriptReaderDataLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading without any parsing; set against BM_ScriptReaderDataLine it shows roughly what the
// parsing costs. The count includes the header, which does not matter as it merely keeps the loop
// from being optimized away.
void BM_ScriptReaderOnly(benchmark::State& state) {
  TimeReading(state, [](std::FILE* file) {
    ScriptReader reader(file);
    int lines = 0;
    while (reader.ReadLine() == 1) {
      ++lines;
    }
    return lines;
  });
}
BENCHMARK(BM_ScriptReaderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads and splits just as BM_ReadScriptLineSplitParse does, so the difference between them is
// atof against ParseScriptNumber.
void BM_BaselineFgetsSplitAtof(benchmark::State& state) {
  TimeReading(state, [](std::FILE* file) {
    return ReadData([&] { return ReadScriptLine(file); }, [](const char* field) { return std::atof(field); });
  });
}
BENCHMARK(BM_BaselineFgetsSplitAtof)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteVersion4Lines(benchmark::State& state) {
  // A name of its own, apart from InputPath's file, so that the remove below cannot take the input
  // away from the reading benchmarks.
  const std::string path = TempPath("bench_script_version4.scr");
  for (auto _ : state) {
    WriteVersion4File(path);
  }
  std::filesystem::remove(path);
  ReportLines(state);
}
BENCHMARK(BM_WriteVersion4Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteClassicBlocks(benchmark::State& state) {
  const std::string path = TempPath("bench_script_classic.scr");
  // Fetched ahead of the loop so that generating the values is not timed.
  const std::vector<double>& v = SampleValues();
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ScriptWriter writer(file);
    writer.WriteHeader();
    for (int frame = 0; frame < kLineCount; ++frame) {
      const double* s = &v[static_cast<std::size_t>(frame % 4096) * 6];
      writer.WriteFrameLabel(frame);
      writer.WriteCameraXYZ(s[0], s[1], s[2]);
      // The camera's coordinates in another order, which gives a different target point without
      // drawing more random values.
      writer.WriteTargetXYZ(s[1], s[2], s[0]);
      // Radians to degrees: 3.14159 becomes about 180.
      writer.WriteBank(s[3] * 57.29578);
      // s[4] lies within about 3.14 of zero on either side, so the result is at least about 5.09
      // in size, takes either sign and grows large near zero, which varies the width of the
      // printed numbers.
      writer.WriteFocalLength(16.0 / s[4]);
      writer.WriteRender();
    }
    benchmark::DoNotOptimize(writer.Close());
  }
  std::filesystem::remove(path);
  ReportLines(state);
  // ReportLines counts kLineCount items an iteration, which here are blocks and not lines.
  state.SetLabel("items are blocks");
  // Each block is seven lines: label, CameraXYZ, TargetXYZ, Bank, FocalLength, Render, empty.
  state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(kClassicBlockLines) * kLineCount,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteClassicBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes the same rows as WriteVersion4File, without the header, so its rate compares directly
// with BM_WriteVersion4Lines. The line end is a second fprintf call, and its cost is part of the
// baseline.
void BM_BaselineFprintfVersion4(benchmark::State& state) {
  const std::string path = TempPath("bench_script_fprintf.scr");
  const std::vector<double>& v = SampleValues();
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    for (int line = 0; line < kLineCount; ++line) {
      const double* s = &v[static_cast<std::size_t>(line % 4096) * 6];
      std::fprintf(file, "%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf", s[0], s[1], s[2], s[3], s[4], s[5]);
      std::fprintf(file, "\n");
    }
    // Closing flushes what stdio still buffers, so it has to stay inside the timed loop for all
    // the bytes to be counted.
    std::fclose(file);
  }
  std::filesystem::remove(path);
  ReportLines(state);
}
BENCHMARK(BM_BaselineFprintfVersion4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
