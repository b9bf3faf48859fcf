#pragma once
// Running the built `tolvarin` (and the glTF validator) in a fresh folder per test.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace clitest {

namespace fs = std::filesystem;

/// What a finished process left: its exit status (128 + signal when killed) and both streams.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs program with args in dir. fileSizeLimit >= 0 caps the size of every file the process
/// writes (writes beyond it fail), which is how the tests make the disk "full".
RunResult Run(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
              long long fileSizeLimit = -1);

std::string ReadFile(const fs::path& file);
void WriteFile(const fs::path& file, const std::string& bytes);
/// Every regular file below dir (relative path -> bytes).
std::map<std::string, std::string> Snapshot(const fs::path& dir);

/// Whether node and the validator package are installed.
bool ValidatorAvailable();
/// The validator's verdict on file: status 0 when clean, the problems in `out`.
RunResult Validate(const fs::path& file);

/// A fresh, empty working folder per test, with the examples copied into examples/.
class ToolTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  /// `tolvarin args...` in the working folder.
  RunResult Tool(const std::vector<std::string>& args, long long fileSizeLimit = -1) const;
  fs::path Path(const std::string& name) const { return work / name; }

  fs::path root;  ///< removed afterwards
  fs::path work;  ///< the tool's current folder
};

#define SKIP_WITHOUT_VALIDATOR()                                                                  \
  do {                                                                                            \
    if (!::clitest::ValidatorAvailable()) GTEST_SKIP() << "node or the glTF validator is missing (run scripts/install-deps)"; \
  } while (0)

} // namespace clitest
