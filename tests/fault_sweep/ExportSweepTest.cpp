// The module's export with each of its output calls failing in turn: the first write, the second,
// ..., the final flush of the buffer, the sync, the link of the unnamed file, the close and the
// rename onto the target, until a run with no fault left succeeds; over a previous script, to a
// new file, on a file system that keeps no unnamed files, and into a script with a second name
// (written in place). A failed export reports "Error writing to output file!", gives 0 and leaves
// no temporary file; a replaced script stays byte for byte, a script written in place holds its
// old content or nothing, never part of a script. A failing sync of the folder after the rename,
// or close of the staging file after the copy, is no failure: the whole script is in place then.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
  /// The file system keeps no unnamed files: named temporary files instead.
  bool unnamedRefused = false;
  /// The previous script has a second name, other.scr: it is written in place.
  bool hardLinked = false;
};

void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }

class ExportSweep : public ExportTest, public ::testing::WithParamInterface<ExportCase> {
protected:
  void SetUp() override {
    ExportTest::SetUp();
    if (HasFatalFailure()) return;
    const ExportCase& c = GetParam();
    const int lastFrame = c.lastFrame;
    AddMovingCamera("Camera01", {{0, -2500.0f}, {lastFrame * kTicksPerFrame, 2500.0f}});
    ASSERT_TRUE(scene.SetAnimRange(Interval(0, lastFrame * kTicksPerFrame)).ok());
    target = {folder, PathOf("flight.scr"), std::nullopt};
    if (c.previous) target.previous = kPreviousScript;
    faultseam::RefuseUnnamedFiles(c.unnamedRefused);
    target.Prepare();
    // Prepare rewrites the previous script in place, so the second name stays from run to run.
    if (c.hardLinked) {
      ASSERT_EQ(link(target.path.c_str(), PathOf("other.scr").c_str()), 0);
    }

    ArmedScope seam(folder, Fault::Fail, 0);
    const ExportOutcome outcome = Run();
    clean = seam.Finish();
    ASSERT_EQ(outcome.result, 1);
    ASSERT_TRUE(outcome.boxes.empty());
    reference = ReadFile(target.path).value_or("");
    // The seam must see the module's calls on the way the case takes, or the sweep proves nothing.
    const bool unnamed = !c.unnamedRefused;
    ASSERT_GE(clean.Count(Call::Write), c.hardLinked ? 4u : 2u);
    ASSERT_EQ(clean.Count(Call::Sync), 1u);
    if (c.hardLinked) {
      ASSERT_EQ(clean.Count(Call::Truncate), 1u);
      ASSERT_EQ(clean.Count(Call::Close), 2u); // the file, and the staging file beside it
      ASSERT_EQ(clean.Count(Call::Rename) + clean.Count(Call::Link) + clean.Count(Call::FolderSync), 0u);
    } else {
      ASSERT_EQ(clean.Count(Call::Close), 1u);
      ASSERT_EQ(clean.Count(Call::Link), unnamed ? 1u : 0u);
      ASSERT_EQ(clean.Count(Call::Rename), unnamed && !c.previous ? 0u : 1u);
      ASSERT_EQ(clean.Count(Call::FolderSync), 1u);
    }
  }

  void TearDown() override {
    faultseam::RefuseUnnamedFiles(false);
    ExportTest::TearDown();
  }

  ExportOutcome Run() {
    return Export(target.path, DialogChoices{.useCameraKeys = false, .writeVersion4 = GetParam().version4});
  }

  /// A failing sync of the folder after the rename, or close of the staging file after the copy
  /// (the last call of an export in place), comes when the whole script is in place.
  bool FaultChangesNothing(const Trace& run) const {
    const Call call = run.calls[*run.faulted];
    if (call == Call::FolderSync) return true;
    return GetParam().hardLinked && call == Call::Close && *run.faulted + 1 == clean.calls.size();
  }

  std::vector<std::string> Names() const {
    if (GetParam().hardLinked) return {"flight.scr", "other.scr"};
    return {"flight.scr"};
  }

  /// Expects a run that ended well: result 1, no message, the whole script and nothing else new.
  void ExpectWholeScript(const ExportOutcome& outcome) {
    EXPECT_EQ(outcome.result, 1);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_TRUE(faultsweep::SameBytes(ReadFile(target.path), reference));
    EXPECT_EQ(FolderEntries(folder), Names());
    if (GetParam().hardLinked) ExpectOneFileUnderBothNames();
  }

  void ExpectOneFileUnderBothNames() {
    struct stat a{}, b{};
    ASSERT_EQ(stat(target.path.c_str(), &a), 0);
    ASSERT_EQ(stat(PathOf("other.scr").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);
  }

  faultsweep::Target target;
  std::string reference;
  Trace clean;
};

TEST_P(ExportSweep, EveryFailingCallKeepsThePreviousFile) {
  int keptOld = 0, emptied = 0;
  const std::size_t faulted = faultsweep::SweepCalls(
      target, Fault::Fail, clean, [this] { return Run(); },
      [&](const ExportOutcome& outcome, const Trace& run, const std::vector<std::string>& before) {
        if (!run.faulted || FaultChangesNothing(run)) {
          ExpectWholeScript(outcome);
          return;
        }
        faultsweep::ExpectSameCallsUpToTheFault(run, clean);
        EXPECT_EQ(outcome.result, 0);
        ExpectSingleMessage(outcome, kWriteError);
        EXPECT_TRUE(outcome.asserts.empty());
        EXPECT_EQ(FolderEntries(folder), before) << "a temporary file was left behind";
        if (!GetParam().hardLinked) {
          target.ExpectUntouched();
          return;
        }
        // Written in place: the old script while the copy had not begun, nothing once it had.
        const std::string now = ReadFile(target.path).value_or("unreadable");
        EXPECT_TRUE(now == kPreviousScript || now.empty()) << now.size() << " bytes left";
        (now.empty() ? emptied : keptOld) += 1;
        ExpectOneFileUnderBothNames();
      });
  EXPECT_EQ(faulted, clean.calls.size()) << "every call of the clean run failed once";
  if (GetParam().hardLinked) {
    EXPECT_GT(keptOld, 0) << "a failure while the script was staged keeps the old one";
    EXPECT_GT(emptied, 0) << "a failure in the copy leaves the file empty";
  }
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
INSTANTIATE_TEST_SUITE_P(
    Dialects, ExportSweep,
    ::testing::Values(ExportCase{"Version4OverAPreviousScript", true, 40000, true},
                      ExportCase{"ClassicOverAPreviousScript", false, 20000, true},
                      ExportCase{"Version4ToANewFile", true, 40000, false},
                      ExportCase{"Version4OverAPreviousScriptNamedTemporary", true, 40000, true, true},
                      ExportCase{"Version4ToANewFileNamedTemporary", true, 40000, false, true},
                      ExportCase{"Version4IntoAHardLinkedScript", true, 40000, true, false, true},
                      ExportCase{"Version4IntoAHardLinkedScriptNamedStaging", true, 40000, true, true, true}),
    [](const ::testing::TestParamInfo<ExportCase>& info) { return info.param.name; });

} // namespace
} // namespace exporttest
