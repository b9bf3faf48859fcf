// Writes the manual page and the bash completion from the tool's own tables, at build time:
//   tolvarin_manual TEMPLATE VERSION OUT.1 OUT.bash-completion
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/Arguments.h"
#include "cli/BashCompletion.h"
#include "cli/ManualPage.h"

namespace {

// Writes text over whatever the file held, in binary mode so that newlines go out unchanged.
bool WriteText(const char* file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows in
  // the test below.
  out.close();
  if (!out) std::cerr << "tolvarin_manual: cannot write '" << file << "'\n";
  return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: tolvarin_manual TEMPLATE VERSION OUT.1 OUT.bash-completion\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream pageTemplate;
  pageTemplate << in.rdbuf();
  // A failed open leaves its error on in. An empty template marks only pageTemplate as failed, so
  // it passes.
  if (!in) {
    std::cerr << "tolvarin_manual: cannot read '" << argv[1] << "'\n";
    return 1;
  }
  const cli::CommandTable table = cli::DescribeCommandLine();
  // If the page fails, the completion is not attempted.
  const bool written = WriteText(argv[3], cli::ManualPage(table, pageTemplate.str(), argv[2])) &&
                       WriteText(argv[4], cli::BashCompletion(table));
  return written ? 0 : 1;
}
