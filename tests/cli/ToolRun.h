#pragma once
// Running the built `tolvarin` (and the glTF validator) in a fresh folder per test.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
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

/// How a process runs besides its arguments.
struct RunOptions {
  /// Caps the size of every file the process writes (writes beyond it fail), which is how the
  /// tests make the disk "full"; < 0: no cap.
  long long fileSizeLimit = -1;
  /// Caps the process's address space in bytes (as `prlimit --as`); < 0: no cap.
  long long addressSpaceLimit = -1;
  /// Fed to standard input through a pipe; without it standard input is /dev/null.
  std::optional<std::string> input;
  /// Extra environment entries ("TMPDIR=/x").
  std::vector<std::string> environment;
};

/// Runs program with args in dir.
RunResult Run(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
              const RunOptions& options = {});
RunResult Run(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
              long long fileSizeLimit);

/// Runs a bash command line (with pipefail) in dir, with the tool's folder first on PATH.
RunResult Shell(const fs::path& dir, const std::string& line, const RunOptions& options = {});

std::string ReadFile(const fs::path& file);
void WriteFile(const fs::path& file, const std::string& bytes);
/// Every regular file below dir (relative path -> bytes).
std::map<std::string, std::string> Snapshot(const fs::path& dir);
/// Every name below dir, of any kind (files, folders, pipes, links).
std::vector<std::string> Names(const fs::path& dir);


/// The option names ("--camera") in the part of a help text before its examples.
std::vector<std::string> OptionsOfHelp(const std::string& help);

/// Whether the tool was built with AddressSanitizer, which needs more address space than any
/// limit a test sets.
bool Sanitized();

/// A fresh, empty working folder per test, with the examples copied into examples/, and a
/// private temporary folder the tool is given as TMPDIR.
class ToolTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  /// `tolvarin args...` in the working folder.
  RunResult Tool(const std::vector<std::string>& args, long long fileSizeLimit = -1) const;
  RunResult Tool(const std::vector<std::string>& args, RunOptions options) const;
  /// A bash line in the working folder, `tolvarin` on PATH.
  RunResult Sh(const std::string& line, RunOptions options = {}) const;
  fs::path Path(const std::string& name) const { return work / name; }

  fs::path root;  ///< removed afterwards
  fs::path work;  ///< the tool's current folder
  fs::path tmp;   ///< the tool's TMPDIR
};

} // namespace clitest
