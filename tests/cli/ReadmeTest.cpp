// The README's examples: each `tolvarin` line of its sh blocks runs, in order, in a folder laid out
// as the repository's top folder, and every command and option of the help has one.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRun.h"

namespace clitest {
namespace {

/// The lines of the README's ```sh blocks that run the tool.
std::vector<std::string> ReadmeExamples() {
  std::istringstream readme(ReadFile(fs::path(TOLVARIN_SOURCE_DIR) / "README.md"));
  std::vector<std::string> lines;
  bool inSh = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("```", 0) == 0) {
      inSh = !inSh && line == "```sh";
      continue;
    }
    if (inSh && line.rfind("tolvarin ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

std::set<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::set<std::string> words;
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

class ReadmeTest : public ToolTest {};

TEST_F(ReadmeTest, EveryExampleRuns) {
  fs::create_directories(Path("build/release/bin"));
  fs::create_symlink(TOLVARIN_MODULE_PATH, Path("build/release/bin/Tolvarin.dle"));
  // The format examples read the fixtures in place.
  fs::create_directory_symlink(fs::path(TOLVARIN_SOURCE_DIR) / "tests", Path("tests"));
  const std::vector<std::string> examples = ReadmeExamples();
  ASSERT_GE(examples.size(), 20u);
  for (const std::string& line : examples) {
    // The dialogs need a terminal; tests/dialog_tty runs them in one.
    if (line.find(" --dialog") != std::string::npos) continue;
    const RunResult r = Sh(line);
    EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find("tolvarin: error"), std::string::npos) << line << "\n" << r.err;
  }
}

TEST_F(ReadmeTest, EveryCommandAndOptionHasAnExample) {
  const std::vector<std::string> examples = ReadmeExamples();
  for (const char* command : {"export", "import", "cameras", "help"}) {
    std::set<std::string> words;
    for (const std::string& line : examples) {
      const std::set<std::string> w = Words(line);
      if (w.count(command) > 0) words.insert(w.begin(), w.end());
    }
    EXPECT_FALSE(words.empty()) << "no example of " << command;
    for (const std::string& option : OptionsOfHelp(Tool({"help", command}).out)) {
      EXPECT_EQ(words.count(option), 1u) << "no example of " << command << " " << option;
    }
  }
  std::set<std::string> all;
  for (const std::string& line : examples) {
    const std::set<std::string> w = Words(line);
    all.insert(w.begin(), w.end());
  }
  for (const std::string& option : OptionsOfHelp(Tool({"--help"}).out)) {
    EXPECT_EQ(all.count(option), 1u) << "no example of " << option;
  }
}

} // namespace
} // namespace clitest
