/*
 * Prints the messages of the module and of the tool. ConsoleSink receives the module's events and
 * Console speaks for the tool; both hand their texts to PrintLine, which escapes them and watches
 * for failed writes to standard output. The sink also stores the box texts, for the caller to look
 * up after a run.
 */
#include "cli/Console.h"

#include <cerrno>
#include <cstdio>

#include "cli/StandardOutput.h"
#include "cli/Text.h"

namespace cli {
namespace {

void PrintLine(std::FILE* stream, const char* prefix, const std::string& text) {
  // Only text passes through Printable; the prefix is written as it stands.
  std::fprintf(stream, "%s%s\n", prefix, Printable(text).c_str());
  // Flushing each line makes a write error show here, while errno still holds its cause. A failure
  // on standard error is ignored.
  if (std::fflush(stream) != 0 && stream == stdout) NoteStandardOutputFailure(errno);
}

} // namespace

void ConsoleSink::ShowMessageBox(const runtime::ui::MessageBoxRecord& box) {
  // The text is stored unescaped, so that Showed can compare it exactly with the module's own
  // wording.
  shown.push_back(box.text);
  PrintLine(stderr, "", box.caption + ": " + box.text);
}

bool ConsoleSink::Showed(const char* text) const {
  for (const std::string& s : shown) {
    if (s == text) return true;
  }
  return false;
}

void ConsoleSink::ReportAssert(const runtime::ui::AssertRecord& check) {
  PrintLine(stderr, "tolvarin: ",
            "the module's consistency check failed at line " + std::to_string(check.line) + " of " + check.file);
}

void ConsoleSink::ReportProblem(const runtime::ui::ProblemRecord& problem) {
  PrintLine(stderr, "tolvarin: host: ", problem.text);
}

void Console::Error(const std::string& text) const { PrintLine(stderr, "tolvarin: error: ", text); }

void Console::Usage(const std::string& text, const std::string& command) const {
  PrintLine(stderr, "tolvarin: usage: ", text);
  std::fputs(HelpPointer(command).c_str(), stderr);
}

std::string HelpPointer(const std::string& command) {
  // No command and "help" itself both get the general line; "export" gives "Run 'tolvarin help
  // export' for the options of export and examples."
  return command.empty() || command == "help"
             ? std::string("Run 'tolvarin help' for the commands and options.\n")
             : "Run 'tolvarin help " + command + "' for the options of " + command + " and examples.\n";
}

void Console::Explain(const std::string& text) const { PrintLine(stderr, "tolvarin: ", text); }

void Console::Warn(const std::string& text) const { PrintLine(stderr, "tolvarin: warning: ", text); }

void Console::Report(const std::string& text) const {
  if (!quiet) PrintLine(dataOnStdout ? stderr : stdout, "", text);
}

} // namespace cli
