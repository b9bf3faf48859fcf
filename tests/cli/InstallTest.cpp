// The installed tree: `cmake --install` lays out bin/tolvarin with the module in lib/tolvarin, the
// manual page and the bash completion, and the tree works wherever it is moved, without the build
// folder.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRun.h"

namespace clitest {
namespace {

class InstallTest : public ToolTest {};

TEST_F(InstallTest, InstalledTreeRunsOnItsOwnWhereverItIsMoved) {
  const RunResult install = clitest::Run(work, CMAKE_COMMAND, {"--install", TOLVARIN_BUILD_DIR, "--prefix", (root / "P").string()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  for (const char* file : {"bin/tolvarin", "lib/tolvarin/Tolvarin.dle", "share/man/man1/tolvarin.1",
                           "share/bash-completion/completions/tolvarin"}) {
    EXPECT_TRUE(fs::is_regular_file(root / "P" / file)) << file;
  }
  fs::rename(root / "P", root / "Q");
  const std::string tool = (root / "Q/bin/tolvarin").string();
  RunResult r = clitest::Run(work, tool, {"--version"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("tolvarin " TOLVARIN_VERSION " (module Tolvarin.dle", 0), 0u) << r.out;
  r = clitest::Run(work, tool, {"export", "examples/terrain.gltf", "flight.scr"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(Path("flight.scr")), ReadFile(fs::path(TOLVARIN_CLI_DATA) / "flightcam.v4.scr"));

  // The manual page and the completion know every command and option.
  const std::string manual = ReadFile(root / "Q/share/man/man1/tolvarin.1");
  const std::string completion = ReadFile(root / "Q/share/bash-completion/completions/tolvarin");
  for (const char* command : {"export", "import", "cameras", "help"}) {
    EXPECT_TRUE(manual.find("\n.B " + std::string(command)) != std::string::npos ||
                manual.find("\n.BI \"" + std::string(command)) != std::string::npos)
        << command;
    EXPECT_NE(completion.find(command), std::string::npos) << command;
    for (std::string option : OptionsOfHelp(Tool({"help", command}).out)) {
      EXPECT_NE(completion.find(option), std::string::npos) << command << " " << option;
      std::string roff;
      for (char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
      EXPECT_NE(manual.find(roff), std::string::npos) << command << " " << option;
    }
  }
}

} // namespace
} // namespace clitest
