/*
 * Runs a Node script on glTF files through the shell and hands back its output and exit code.
 * WhyMissing first decides whether the package and node are there, and both ValidateGltf and
 * ValidatorPresentOrRecorded rest on its answer. ExpectValidGltf asks the latter first, so a
 * missing validator ends there, as a note or as a failure in CI.
 */
#include "tests/support/GltfValidator.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

/// node on PATH, or empty.
std::string FindNode() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((fs::path(dir) / "node").c_str(), X_OK) == 0) return (fs::path(dir) / "node").string();
  }
  return {};
}

// Single quotes keep the shell from reading anything inside them. A quote in s closes the string,
// adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

/// Why the validator cannot run, or empty when it can.
std::string WhyMissing() {
  const fs::path tools = TOLVARIN_TOOLS;
  std::error_code ignored;  // a broken link to the packages is as good as none
  if (!fs::exists(tools / "node_modules" / "gltf-validator" / "package.json", ignored)) {
    return "the glTF validator is not installed in " + tools.string() + " (scripts/install-deps installs it)";
  }
  if (FindNode().empty()) return "node is not installed (scripts/install-deps installs it)";
  return {};
}

bool InCi() {
  const char* ci = std::getenv("CI");
  // Unset, empty and "false" mean no; any other value, even "0", means yes.
  return ci != nullptr && *ci != '\0' && std::string(ci) != "false";
}

}  // namespace

Validation ValidateGltf(const std::vector<std::string>& files) {
  Validation v;
  v.why = WhyMissing();
  if (!v.why.empty()) return v;
  v.available = true;
  std::string command = Quoted(FindNode()) + " " + Quoted((fs::path(TOLVARIN_TOOLS) / "validate-gltf.mjs").string());
  for (const auto& f : files) command += " " + Quoted(f);
  // popen reads standard output only, so error messages are sent there too.
  command += " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    v.output = "cannot run node";
    return v;
  }
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) v.output.append(chunk, n);
  const int status = ::pclose(pipe);
  // A process ended by a signal has no exit code and gives -1, which does not pass as success.
  v.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return v;
}

bool ValidatorPresentOrRecorded() {
  const std::string why = WhyMissing();
  if (why.empty()) return true;
  if (InCi()) {
    ADD_FAILURE() << "CI must validate the scenes it writes: " << why;
  } else {
    ::testing::Test::RecordProperty("validation_left_out", why);
    std::printf("note: glTF validation left out: %s\n", why.c_str());
  }
  return false;
}

void ExpectValidGltf(const std::vector<std::string>& files) {
  if (!ValidatorPresentOrRecorded()) return;
  const Validation v = ValidateGltf(files);
  EXPECT_EQ(v.exitCode, 0) << v.output;
}

}  // namespace testsupport
