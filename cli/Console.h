#pragma once
// What the tool prints: the module's message boxes as "CAPTION: TEXT" on standard error, the
// tool's own errors and explanations as "tolvarin: ..." there too, and (unless quiet) what it
// wrote on standard output, or on standard error when standard output carries the data. Every
// line goes out through Printable: a name read from a file cannot break or forge a line.
#include <string>
#include <vector>

#include "runtime/ui/MessageSink.h"

namespace cli {

/// Prints every message box, failed check and runtime problem to standard error as it comes, and
/// keeps the texts of the message boxes and how each dialog ended, so that the tool can tell why
/// the module failed and add the cause to a fixed text.
class ConsoleSink : public runtime::ui::MessageSink {
public:
  void ShowMessageBox(const runtime::ui::MessageBoxRecord& box) override;
  void ReportAssert(const runtime::ui::AssertRecord& check) override;
  void ReportProblem(const runtime::ui::ProblemRecord& problem) override;
  void DialogEnded(const runtime::ui::DialogEndRecord& end) override { dialogs.push_back(end); }

  /// The texts of the message boxes shown, in order.
  const std::vector<std::string>& Shown() const { return shown; }
  /// Whether a message box with exactly this text was shown.
  bool Showed(const char* text) const;
  /// Each dialog the module ran, as it ended, in order.
  const std::vector<runtime::ui::DialogEndRecord>& Dialogs() const { return dialogs; }

private:
  std::vector<std::string> shown;
  std::vector<runtime::ui::DialogEndRecord> dialogs;
};

/// The tool's own voice.
class Console {
public:
  explicit Console(bool quiet, bool dataOnStdout = false) : quiet(quiet), dataOnStdout(dataOnStdout) {}
  /// "tolvarin: error: TEXT" on standard error, always.
  void Error(const std::string& text) const;
  /// A command line that cannot be carried out (exit status 2): "tolvarin: usage: TEXT" and the line
  /// that points to the command's help, on standard error, always.
  void Usage(const std::string& text, const std::string& command) const;
  /// "tolvarin: TEXT" on standard error, always: why an operation failed, what to do.
  void Explain(const std::string& text) const;
  /// "tolvarin: warning: TEXT" on standard error, always (--quiet leaves out success lines only).
  void Warn(const std::string& text) const;
  /// TEXT on standard output (standard error when standard output carries the data), unless quiet.
  void Report(const std::string& text) const;

private:
  bool quiet;
  bool dataOnStdout;
};

/// The line after a usage error: where the command's options and examples are ("" for none).
std::string HelpPointer(const std::string& command);

} // namespace cli
