// `tolvarin import` saving its scene with each output call failing in turn: the write of the new
// file, its fsync, its close and the rename onto the output, until a run with no fault left
// succeeds. A failed save says why, exits with a failure, keeps the previous scene byte for byte
// and leaves no temporary file beside it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "cli/Commands.h"
#include "tests/fault_sweep/FaultSeam.h"
#include "tests/fault_sweep/Sweep.h"

namespace {

using faultseam::ArmedScope;
using faultseam::Call;
using faultseam::Fault;
using faultseam::Trace;
using faultsweep::Describe;
using faultsweep::SortedEntries;

constexpr char kPreviousScene[] = "{\"asset\":{\"version\":\"2.0\"},\"scenes\":[{}],\"scene\":0}\n";

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct SaveCase {
  const char* name;
  const char* file;
  bool previous;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

struct ImportRun {
  int status = -1;
  std::string errors;
};

class SaveSweep : public ::testing::TestWithParam<SaveCase> {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolvarin-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    options.script = TOLVARIN_IMPORT_DATA "/flight.scr";
    options.output = folder + "/" + GetParam().file;
    global.quiet = true;
    global.module = TOLVARIN_MODULE_PATH;

    ArmedScope seam(folder, Fault::Fail, 0);
    const ImportRun run = Import();
    clean = seam.Finish();
    ASSERT_EQ(run.status, cli::kSuccess) << run.errors;
    reference = ReadFile(options.output).value_or("");
    ASSERT_FALSE(reference.empty());
    ASSERT_EQ(std::remove(options.output.c_str()), 0);
    ASSERT_GE(clean.Count(Call::Write), 1u);
    ASSERT_EQ(clean.Count(Call::Sync), 1u);
    ASSERT_EQ(clean.Count(Call::Close), 1u);
    ASSERT_EQ(clean.Count(Call::Rename), 1u);
  }

  void TearDown() override {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

  ImportRun Import() {
    ::testing::internal::CaptureStderr();
    ImportRun run;
    run.status = cli::RunImport(options, global);
    run.errors = ::testing::internal::GetCapturedStderr();
    return run;
  }

  std::vector<std::string> Prepare() {
    const std::string out = options.output.string();
    if (GetParam().previous) {
      std::ofstream(out, std::ios::binary | std::ios::trunc) << kPreviousScene;
    } else {
      std::remove(out.c_str());
    }
    return SortedEntries(folder);
  }

  void ExpectOutputUntouched() {
    if (GetParam().previous) {
      EXPECT_TRUE(faultsweep::SameBytes(ReadFile(options.output), kPreviousScene));
    } else {
      EXPECT_FALSE(std::filesystem::exists(options.output));
    }
  }

  std::string folder;
  cli::ImportOptions options;
  cli::GlobalOptions global;
  std::string reference;
  Trace clean;
};

TEST_P(SaveSweep, EveryFailingCallKeepsThePreviousScene) {
  const std::string expected =
      "tolvarin: error: cannot write '" + options.output.string() + "': " + std::strerror(ENOSPC) + "\n";
  std::size_t nth = 1;
  for (;; ++nth) {
    ASSERT_LE(nth, faultsweep::kMaxCalls);
    SCOPED_TRACE(Describe(nth, clean));
    const std::vector<std::string> before = Prepare();
    ArmedScope seam(folder, Fault::Fail, nth);
    const ImportRun run = Import();
    const Trace trace = seam.Finish();
    if (!trace.faulted) {
      EXPECT_EQ(run.status, cli::kSuccess);
      EXPECT_EQ(run.errors, "");
      EXPECT_TRUE(faultsweep::SameBytes(ReadFile(options.output), reference));
      EXPECT_EQ(SortedEntries(folder), std::vector<std::string>{GetParam().file});
      break;
    }
    faultsweep::ExpectSameCallsUpToTheFault(trace, clean);
    EXPECT_EQ(run.status, cli::kFailure);
    EXPECT_EQ(run.errors, expected);
    ExpectOutputUntouched();
    EXPECT_EQ(SortedEntries(folder), before) << "a temporary file was left behind";
  }
  EXPECT_EQ(nth - 1, clean.calls.size()) << "every call of the clean run failed once";
}

TEST_P(SaveSweep, ShortAndInterruptedWritesStillGiveTheWholeScene) {
  for (const Fault fault : {Fault::ShortWrite, Fault::InterruptedWrite}) {
    SCOPED_TRACE(fault == Fault::ShortWrite ? "short write" : "interrupted write");
    std::size_t nth = 1;
    for (;; ++nth) {
      ASSERT_LE(nth, faultsweep::kMaxCalls);
      SCOPED_TRACE("write " + std::to_string(nth));
      Prepare();
      ArmedScope seam(folder, fault, nth);
      const ImportRun run = Import();
      const Trace trace = seam.Finish();
      EXPECT_EQ(run.status, cli::kSuccess) << run.errors;
      EXPECT_TRUE(faultsweep::SameBytes(ReadFile(options.output), reference));
      EXPECT_EQ(SortedEntries(folder), std::vector<std::string>{GetParam().file});
      if (!trace.faulted) break;
    }
    EXPECT_EQ(nth - 1, clean.Count(Call::Write));
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, SaveSweep,
                         ::testing::Values(SaveCase{"GltfOverAPreviousScene", "scene.gltf", true},
                                           SaveCase{"GlbOverAPreviousScene", "scene.glb", true},
                                           SaveCase{"GlbToANewFile", "scene.glb", false}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

} // namespace
