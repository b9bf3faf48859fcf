#pragma once
// Shared pieces of the sweeps: the loop that faults one call after another, the output file and
// what was at it before, and the check that a run's calls up to the fault are those of the clean
// run, so that "the nth call" names the same call every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/fault_sweep/FaultSeam.h"
#include "tests/support/TestFiles.h"

namespace faultsweep {

/// Runs with more faulted calls than this are taken as a sweep that never ends.
inline constexpr std::size_t kMaxCalls = 64;

using testsupport::FolderEntries;

/// Whether a file holds exactly the expected bytes; on a difference, the sizes and the first
/// offset that differs (a diff of megabytes of script would take minutes to print).
inline ::testing::AssertionResult SameBytes(const std::optional<std::string>& actual, const std::string& expected) {
  if (!actual) return ::testing::AssertionFailure() << "the file cannot be read";
  if (*actual == expected) return ::testing::AssertionSuccess();
  const auto [at, ignored] = std::mismatch(actual->begin(), actual->end(), expected.begin(), expected.end());
  return ::testing::AssertionFailure() << actual->size() << " bytes where " << expected.size()
                                       << " were expected; the first difference at offset " << (at - actual->begin());
}

/// What the nth call of a sweep is, for the failure messages: "call 3 (close)".
inline std::string Describe(std::size_t nth, const faultseam::Trace& clean) {
  return "call " + std::to_string(nth) + " (" +
         (nth <= clean.calls.size() ? faultseam::NameOf(clean.calls[nth - 1]) : "none left") + ")";
}

/// Expects the calls of a faulted run, up to and with the faulted one, to be those of the clean run.
inline void ExpectSameCallsUpToTheFault(const faultseam::Trace& run, const faultseam::Trace& clean) {
  ASSERT_TRUE(run.faulted.has_value());
  const std::size_t upTo = *run.faulted + 1;
  ASSERT_LE(upTo, clean.calls.size());
  EXPECT_TRUE(std::equal(run.calls.begin(), run.calls.begin() + static_cast<std::ptrdiff_t>(upTo), clean.calls.begin()));
}

/// The file a sweep's output goes to, in the folder the seam watches, and what a case has there
/// before each run: a previous file, or nothing.
struct Target {
  std::string folder;
  std::string path;
  std::optional<std::string> previous;

  /// Puts the previous file in place, or removes what a run left; gives the folder's names then.
  std::vector<std::string> Prepare() const {
    if (previous) {
      testsupport::WriteFile(path, *previous);
    } else {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
    return FolderEntries(folder);
  }

  /// Expects the file as it was before a failed run: the previous bytes, or no file.
  void ExpectUntouched() const {
    if (previous) {
      EXPECT_TRUE(SameBytes(testsupport::ReadFile(path), *previous));
    } else {
      EXPECT_FALSE(testsupport::Exists(path));
    }
  }
};

/// Runs the output again and again with the fault on its nth counted call, n = 1, 2, ..., until a
/// run has no nth call left. Each run starts from target.Prepare(); check(outcome, trace, before)
/// then sees what run() gave, the calls the seam saw and the folder's names before the run.
/// Returns how many runs got the fault.
template <class Run, class Check>
std::size_t SweepCalls(const Target& target, faultseam::Fault fault, const faultseam::Trace& clean, Run run,
                       Check check) {
  std::size_t nth = 1;
  for (;; ++nth) {
    if (nth > kMaxCalls) {
      ADD_FAILURE() << "the sweep did not end within " << kMaxCalls << " runs";
      break;
    }
    SCOPED_TRACE(fault == faultseam::Fault::Fail ? Describe(nth, clean) : "write " + std::to_string(nth));
    const std::vector<std::string> before = target.Prepare();
    faultseam::ArmedScope seam(target.folder, fault, nth);
    const auto outcome = run();
    const faultseam::Trace trace = seam.Finish();
    check(outcome, trace, before);
    if (!trace.faulted) break;
  }
  return nth - 1;
}

} // namespace faultsweep
