#pragma once
// The Khronos glTF validator (a Node package that scripts/install-deps puts into tests/tools), run
// on files the tests wrote. Where it is missing, only the validation is left out: the rest of a
// test still runs. In CI (the CI environment variable set) a missing validator is a failure.
#include <string>
#include <vector>

namespace testsupport {

/// What the validator said of some files.
struct Validation {
  bool available = false;  ///< false: node or the validator package is missing (why says which)
  int exitCode = -1;
  std::string output;
  std::string why;
};

/// Runs the validator on files (it exits 0 when none has an error).
Validation ValidateGltf(const std::vector<std::string>& files);

/// Expects every file clean. A missing validator is recorded on the test (and printed) and the
/// test goes on, or fails the test in CI.
void ExpectValidGltf(const std::vector<std::string>& files);

/// True when the validator can run. Otherwise records why on the test, or fails the test in CI:
/// a test that does nothing but validate skips itself when this is false.
bool ValidatorPresentOrRecorded();

}  // namespace testsupport
