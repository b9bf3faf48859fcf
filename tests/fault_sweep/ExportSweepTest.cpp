// The module's export with each of its output calls failing in turn: the first write, the second,
// ..., the final flush of the buffer, the close and the rename onto the target, until a run with
// no fault left succeeds. A failed export reports "Error writing to output file!", gives 0, keeps
// the previous file byte for byte and leaves no temporary file beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "tests/fault_sweep/FaultSeam.h"
#include "tests/fault_sweep/Sweep.h"
#include "tests/plugin_export/ExportHarness.h"

namespace exporttest {
namespace {

using faultseam::ArmedScope;
using faultseam::Call;
using faultseam::Fault;
using faultseam::Trace;
using faultsweep::Describe;
using faultsweep::SortedEntries;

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
    target = PathOf("flight.scr");

    ArmedScope seam(folder, Fault::Fail, 0);
    const ExportOutcome outcome = Run();
    clean = seam.Finish();
    ASSERT_EQ(outcome.result, 1);
    ASSERT_TRUE(outcome.boxes.empty());
    reference = ReadFile(target).value_or("");
    ASSERT_EQ(std::remove(target.c_str()), 0);
    // The seam must see the module's calls, or the sweep below proves nothing.
    ASSERT_GE(clean.Count(Call::Write), 2u);
    ASSERT_EQ(clean.Count(Call::Close), 1u);
    ASSERT_EQ(clean.Count(Call::Rename), 1u);
  }

  ExportOutcome Run() {
    return Export(target, DialogChoices{.useCameraKeys = false, .writeVersion4 = GetParam().version4});
  }

  /// Puts the previous script in place when the case has one; returns the folder's names then.
  std::vector<std::string> Prepare() {
    if (GetParam().previous) {
      WriteFile(target, kPreviousScript);
    } else {
      std::remove(target.c_str());
    }
    return SortedEntries(folder);
  }

  /// The target as it was before the failed export: the previous script, or nothing.
  void ExpectTargetUntouched() {
    if (GetParam().previous) {
      EXPECT_TRUE(faultsweep::SameBytes(ReadFile(target), kPreviousScript));
    } else {
      EXPECT_FALSE(Exists(target));
    }
  }

  std::string target;
  std::string reference;
  Trace clean;
};

TEST_P(ExportSweep, EveryFailingCallKeepsThePreviousFile) {
  std::size_t nth = 1;
  for (;; ++nth) {
    ASSERT_LE(nth, faultsweep::kMaxCalls);
    SCOPED_TRACE(Describe(nth, clean));
    const std::vector<std::string> before = Prepare();
    ArmedScope seam(folder, Fault::Fail, nth);
    const ExportOutcome outcome = Run();
    const Trace run = seam.Finish();
    if (!run.faulted) {
      EXPECT_EQ(outcome.result, 1);
      EXPECT_TRUE(outcome.boxes.empty());
      EXPECT_TRUE(faultsweep::SameBytes(ReadFile(target), reference));
      std::vector<std::string> after = before;
      if (!GetParam().previous) after = {"flight.scr"};
      EXPECT_EQ(SortedEntries(folder), after);
      break;
    }
    faultsweep::ExpectSameCallsUpToTheFault(run, clean);
    EXPECT_EQ(outcome.result, 0);
    ExpectSingleMessage(outcome, kWriteError);
    EXPECT_TRUE(outcome.asserts.empty());
    ExpectTargetUntouched();
    EXPECT_EQ(SortedEntries(folder), before) << "a temporary file was left behind";
  }
  EXPECT_EQ(nth - 1, clean.calls.size()) << "every call of the clean run failed once";
}

// A write that takes only part of the bytes, or none because a signal came, is no failure: the
// rest is written and the script is the same as from a clean run.
TEST_P(ExportSweep, ShortAndInterruptedWritesStillGiveTheWholeScript) {
  for (const Fault fault : {Fault::ShortWrite, Fault::InterruptedWrite}) {
    SCOPED_TRACE(fault == Fault::ShortWrite ? "short write" : "interrupted write");
    std::size_t nth = 1;
    for (;; ++nth) {
      ASSERT_LE(nth, faultsweep::kMaxCalls);
      SCOPED_TRACE("write " + std::to_string(nth));
      Prepare();
      ArmedScope seam(folder, fault, nth);
      const ExportOutcome outcome = Run();
      const Trace run = seam.Finish();
      EXPECT_EQ(outcome.result, 1);
      EXPECT_TRUE(outcome.boxes.empty());
      EXPECT_TRUE(faultsweep::SameBytes(ReadFile(target), reference));
      EXPECT_EQ(SortedEntries(folder), std::vector<std::string>{"flight.scr"});
      if (!run.faulted) break;
      EXPECT_EQ(run.Count(Call::Write), clean.Count(Call::Write) + 1) << "one more write for the rest";
    }
    EXPECT_EQ(nth - 1, clean.Count(Call::Write));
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
