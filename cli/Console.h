#pragma once
// What the tool prints: the module's message boxes as "CAPTION: TEXT" on standard error, the
// tool's own errors and explanations as "tolvarin: ..." there too, and (unless quiet) what it
// wrote on standard output.
#include <string>

#include "runtime/ui/MessageSink.h"

namespace cli {

/// Prints every message box, failed check and runtime problem to standard error as it comes.
class ConsoleSink : public runtime::ui::MessageSink {
public:
  void ShowMessageBox(const runtime::ui::MessageBoxRecord& box) override;
  void ReportAssert(const runtime::ui::AssertRecord& check) override;
  void ReportProblem(const runtime::ui::ProblemRecord& problem) override;
};

/// The tool's own voice.
class Console {
public:
  explicit Console(bool quiet) : quiet(quiet) {}
  /// "tolvarin: error: TEXT" on standard error, always.
  void Error(const std::string& text) const;
  /// "tolvarin: TEXT" on standard error, always: why an operation failed.
  void Explain(const std::string& text) const;
  /// "tolvarin: warning: TEXT" on standard error, unless quiet.
  void Warn(const std::string& text) const;
  /// TEXT on standard output, unless quiet.
  void Report(const std::string& text) const;

private:
  bool quiet;
};

} // namespace cli
