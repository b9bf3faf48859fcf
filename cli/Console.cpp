#include "cli/Console.h"

#include <cstdio>

namespace cli {

void ConsoleSink::ShowMessageBox(const runtime::ui::MessageBoxRecord& box) {
  std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
  std::fflush(stderr);
}

void ConsoleSink::ReportAssert(const runtime::ui::AssertRecord& check) {
  std::fprintf(stderr, "tolvarin: the module's consistency check failed at line %d of %s\n", check.line,
               check.file.c_str());
}

void ConsoleSink::ReportProblem(const runtime::ui::ProblemRecord& problem) {
  std::fprintf(stderr, "tolvarin: host: %s\n", problem.text.c_str());
}

void Console::Error(const std::string& text) const { std::fprintf(stderr, "tolvarin: error: %s\n", text.c_str()); }

void Console::Explain(const std::string& text) const { std::fprintf(stderr, "tolvarin: %s\n", text.c_str()); }

void Console::Warn(const std::string& text) const {
  if (!quiet) std::fprintf(stderr, "tolvarin: warning: %s\n", text.c_str());
}

void Console::Report(const std::string& text) const {
  if (!quiet) std::fprintf(stdout, "%s\n", text.c_str());
}

} // namespace cli
