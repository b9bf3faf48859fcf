// The module's export with each of its output calls failing in turn: the first write, the second,
// ..., the final flush of the buffer, the close and the rename onto the target, until a run with
// no fault left succeeds. A failed export reports "Error writing to output file!", gives 0, keeps
// the previous file byte for byte and leaves no temporary file beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/fault_sweep/FaultSeam.h"
#include "tests/fault_sweep/Sweep.h"
#include "tests/plugin_export/ExportHarness.h"

namespace exporttest {
namespace {

using faultseam::ArmedScope;
using faultseam::Call;
using faultseam::Fault;
using faultseam::Trace;

constexpr char kPreviousScript[] = "Vista Script File\n\n     1.00,     2.00,     3.00,     0.00,     0.00,     0.00\n";
constexpr char kWriteError[] = "Error writing to output file!";
constexpr int kTicksPerFrame = 160;

struct ExportCase {
  const char* name;
  bool version4;
  /// Enough frames for a script of several of the writer's 1 MiB blocks.
  int lastFrame;
  /// Whether a previous script is at the target.
  bool previous;
};

void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }

class ExportSweep : public ExportTest, public ::testing::WithParamInterface<ExportCase> {
protected:
  void SetUp() override {
    ExportTest::SetUp();
    if (HasFatalFailure()) return;
    const int lastFrame = GetParam().lastFrame;
    AddMovingCamera("Camera01", {{0, -2500.0f}, {lastFrame * kTicksPerFrame, 2500.0f}});
    ASSERT_TRUE(scene.SetAnimRange(Interval(0, lastFrame * kTicksPerFrame)).ok());
    target = {folder, PathOf("flight.scr"), std::nullopt};
    if (GetParam().previous) target.previous = kPreviousScript;

    ArmedScope seam(folder, Fault::Fail, 0);
    const ExportOutcome outcome = Run();
    clean = seam.Finish();
    ASSERT_EQ(outcome.result, 1);
    ASSERT_TRUE(outcome.boxes.empty());
    reference = ReadFile(target.path).value_or("");
    ASSERT_EQ(std::remove(target.path.c_str()), 0);
    // The seam must see the module's calls, or the sweep below proves nothing.
    ASSERT_GE(clean.Count(Call::Write), 2u);
    ASSERT_EQ(clean.Count(Call::Close), 1u);
    ASSERT_EQ(clean.Count(Call::Rename), 1u);
  }

  ExportOutcome Run() {
    return Export(target.path, DialogChoices{.useCameraKeys = false, .writeVersion4 = GetParam().version4});
  }

  /// Expects a run that ended well: result 1, no message, the whole script and nothing else new.
  void ExpectWholeScript(const ExportOutcome& outcome) {
    EXPECT_EQ(outcome.result, 1);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_TRUE(faultsweep::SameBytes(ReadFile(target.path), reference));
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"flight.scr"});
  }

  faultsweep::Target target;
  std::string reference;
  Trace clean;
};

TEST_P(ExportSweep, EveryFailingCallKeepsThePreviousFile) {
  const std::size_t faulted = faultsweep::SweepCalls(
      target, Fault::Fail, clean, [this] { return Run(); },
      [this](const ExportOutcome& outcome, const Trace& run, const std::vector<std::string>& before) {
        if (!run.faulted) {
          ExpectWholeScript(outcome);
          return;
        }
        faultsweep::ExpectSameCallsUpToTheFault(run, clean);
        EXPECT_EQ(outcome.result, 0);
        ExpectSingleMessage(outcome, kWriteError);
        EXPECT_TRUE(outcome.asserts.empty());
        target.ExpectUntouched();
        EXPECT_EQ(FolderEntries(folder), before) << "a temporary file was left behind";
      });
  EXPECT_EQ(faulted, clean.calls.size()) << "every call of the clean run failed once";
}

// A write that takes only part of the bytes, or none because a signal came, is no failure: the
// rest is written and the script is the same as from a clean run.
TEST_P(ExportSweep, ShortAndInterruptedWritesStillGiveTheWholeScript) {
  for (const Fault fault : {Fault::ShortWrite, Fault::InterruptedWrite}) {
    SCOPED_TRACE(fault == Fault::ShortWrite ? "short write" : "interrupted write");
    const std::size_t faulted = faultsweep::SweepCalls(
        target, fault, clean, [this] { return Run(); },
        [this](const ExportOutcome& outcome, const Trace& run, const std::vector<std::string>&) {
          ExpectWholeScript(outcome);
          if (run.faulted) {
            EXPECT_EQ(run.Count(Call::Write), clean.Count(Call::Write) + 1) << "one more write for the rest";
          }
        });
    EXPECT_EQ(faulted, clean.Count(Call::Write));
  }
}

// Three blocks of 4.0 lines (66 bytes each) or classic frames (about 150 bytes each).
INSTANTIATE_TEST_SUITE_P(Dialects, ExportSweep,
                         ::testing::Values(ExportCase{"Version4OverAPreviousScript", true, 40000, true},
                                           ExportCase{"ClassicOverAPreviousScript", false, 20000, true},
                                           ExportCase{"Version4ToANewFile", true, 40000, false}),
                         [](const ::testing::TestParamInfo<ExportCase>& info) { return info.param.name; });

} // namespace
} // namespace exporttest
