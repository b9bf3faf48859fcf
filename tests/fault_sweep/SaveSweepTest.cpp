// `tolvarin import` saving its scene with each output call failing in turn: the write of the new
// file, its fsync, its link, its close and the rename onto the output, until a run with no fault left
// succeeds. A failed save says why, exits with a failure, keeps the previous scene byte for byte
// and leaves no temporary file beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "tests/fault_sweep/FaultSeam.h"
#include "tests/fault_sweep/Sweep.h"
#include "tests/support/TestFiles.h"

namespace {

using faultseam::ArmedScope;
using faultseam::Call;
using faultseam::Fault;
using faultseam::Trace;
using faultsweep::FolderEntries;
using testsupport::ReadFile;

// The .glb case starts from this same JSON text; the tests only compare it byte for byte, so it
// need not suit that container.
constexpr char kPreviousScene[] = "{\"asset\":{\"version\":\"2.0\"},\"scenes\":[{}],\"scene\":0}\n";

struct SaveCase {
  const char* name;
  const char* file;
  bool previous;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name;
// without it the parameter would show as raw bytes.
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

struct ImportRun {
  int status = -1;
  std::string errors;
};

class SaveSweep : public ::testing::TestWithParam<SaveCase> {
protected:
  void SetUp() override {
    folder = testsupport::MakeTempFolder("save");
    ASSERT_FALSE(folder.empty());
    options.script = TOLVARIN_IMPORT_DATA "/flight.scr";
    options.output = folder + "/" + GetParam().file;
    global.quiet = true;
    global.module = TOLVARIN_MODULE_PATH;
    target = {folder, options.output.string(), std::nullopt};
    if (GetParam().previous) target.previous = kPreviousScene;
    target.Prepare();

    ArmedScope seam(folder, Fault::Fail, 0);
    const ImportRun run = Import();
    clean = seam.Finish();
    ASSERT_EQ(run.status, cli::kSuccess) << run.errors;
    reference = ReadFile(target.path).value_or("");
    ASSERT_FALSE(reference.empty());
    ASSERT_EQ(std::remove(target.path.c_str()), 0);
    ASSERT_GE(clean.Count(Call::Write), 1u);
    ASSERT_EQ(clean.Count(Call::Sync), 1u);
    ASSERT_EQ(clean.Count(Call::Close), 1u);
    // The unnamed new file takes a new name in one link, an old one's through a rename.
    ASSERT_EQ(clean.Count(Call::Link), 1u);
    ASSERT_EQ(clean.Count(Call::Rename), GetParam().previous ? 1u : 0u);
  }

  void TearDown() override { testsupport::RemoveFolder(folder); }

  ImportRun Import() {
    ::testing::internal::CaptureStderr();
    ImportRun run;
    run.status = cli::RunImport(options, global);
    run.errors = ::testing::internal::GetCapturedStderr();
    return run;
  }

  std::string folder;
  cli::ImportOptions options;
  cli::GlobalOptions global;
  faultsweep::Target target;
  std::string reference;
  // Calls of the fault-free run: a sweep's nth fault is expected to hit clean.calls[n - 1].
  Trace clean;
};

// Each run fails one call later than the run before. With five calls in the clean trace, runs 1 to
// 5 get the fault, run 6 has no sixth call to fail and must succeed, and SweepCalls returns 5.
TEST_P(SaveSweep, EveryFailingCallKeepsThePreviousScene) {
  const std::string expected =
      "tolvarin: error: cannot write '" + options.output.string() + "': " + std::strerror(ENOSPC) + "\n";
  const std::size_t faulted = faultsweep::SweepCalls(
      target, Fault::Fail, clean, [this] { return Import(); },
      [&](const ImportRun& run, const Trace& trace, const std::vector<std::string>& before) {
        // A failing sync of the folder comes after the rename, with the whole scene in place.
        if (!trace.faulted || trace.calls[*trace.faulted] == Call::FolderSync) {
          EXPECT_EQ(run.status, cli::kSuccess);
          EXPECT_EQ(run.errors, "");
          EXPECT_TRUE(faultsweep::SameBytes(ReadFile(target.path), reference));
          EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{GetParam().file});
          return;
        }
        // A fatal assertion in this helper returns only from the helper, so the checks below still
        // run when the calls differ.
        faultsweep::ExpectSameCallsUpToTheFault(trace, clean);
        EXPECT_EQ(run.status, cli::kFailure);
        EXPECT_EQ(run.errors, expected);
        target.ExpectUntouched();
        EXPECT_EQ(FolderEntries(folder), before) << "a temporary file was left behind";
      });
  EXPECT_EQ(faulted, clean.calls.size()) << "every call of the clean run failed once";
}

// Under these two faults the seam counts write calls alone, so nth means the nth write. The extra
// write comes only after a fault and adds no run to the sweep: with one write in the clean trace,
// run 1 is faulted and writes on, while run 2 has no second write and ends the sweep.
TEST_P(SaveSweep, ShortAndInterruptedWritesStillGiveTheWholeScene) {
  for (const Fault fault : {Fault::ShortWrite, Fault::InterruptedWrite}) {
    SCOPED_TRACE(fault == Fault::ShortWrite ? "short write" : "interrupted write");
    const std::size_t faulted = faultsweep::SweepCalls(
        target, fault, clean, [this] { return Import(); },
        [this](const ImportRun& run, const Trace&, const std::vector<std::string>&) {
          EXPECT_EQ(run.status, cli::kSuccess) << run.errors;
          EXPECT_TRUE(faultsweep::SameBytes(ReadFile(target.path), reference));
          EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{GetParam().file});
        });
    EXPECT_EQ(faulted, clean.Count(Call::Write));
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, SaveSweep,
                         ::testing::Values(SaveCase{"GltfOverAPreviousScene", "scene.gltf", true},
                                           SaveCase{"GlbOverAPreviousScene", "scene.glb", true},
                                           SaveCase{"GlbToANewFile", "scene.glb", false}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

} // namespace
