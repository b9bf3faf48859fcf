#pragma once
// Shared pieces of the sweeps: what a folder holds, and the check that a run's calls up to the
// fault are those of the clean run, so that "the nth call" names the same call every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/fault_sweep/FaultSeam.h"

namespace faultsweep {

/// Runs with more faulted calls than this are taken as a sweep that never ends.
inline constexpr std::size_t kMaxCalls = 64;

/// The names in folder, sorted.
inline std::vector<std::string> SortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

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

} // namespace faultsweep
