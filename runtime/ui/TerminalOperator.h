#pragma once
// A person operating the module's dialogs and reading its message boxes at a character terminal.
#include <string>
#include <vector>

#include "runtime/ui/MessageSink.h"
#include "runtime/ui/Operator.h"
#include "runtime/ui/ScriptedOperator.h"
#include "runtime/ui/TerminalSession.h"

namespace runtime::ui {

/// Shows each dialog on the terminal and hands the person's keys and clicks to it until it ends.
/// A terminal smaller than the dialog shows how large it must be and waits for a resize, or for
/// Escape, which cancels the dialog.
class TerminalOperator : public Operator {
public:
  /// start, when given, acts first on every dialog: steps that set the dialog up as the person's
  /// starting point. The person takes over a dialog that is still open after them, unless start
  /// refused a step; the dialog is then left to its close box.
  explicit TerminalOperator(TerminalSession& session, ScriptedOperator* start = nullptr)
      : session_(session), start_(start) {}
  void Operate(OpenDialog& dialog) override;

  /// Why the terminal could not show a dialog; empty while it could.
  const std::string& Error() const { return error_; }
  /// Each dialog the person ended, as it was when it ended, in order.
  const std::vector<DialogSnapshot>& Finished() const { return finished_; }

private:
  TerminalSession& session_;
  ScriptedOperator* start_;
  std::string error_;
  std::vector<DialogSnapshot> finished_;
};

/// Shows message boxes on the terminal, over the dialog that is up if any, until the person
/// presses OK (Enter, Space, Escape or a click). Everything it receives is passed on to after
/// as well, once the screen is down, so that it also stands in the terminal's normal text.
class TerminalSink : public MessageSink {
public:
  TerminalSink(TerminalSession& session, MessageSink& after) : session_(session), after_(after) {}
  void ShowMessageBox(const MessageBoxRecord& box) override;
  void ReportAssert(const AssertRecord& check) override;
  void ReportProblem(const ProblemRecord& problem) override;
  /// Passed on at once: it prints nothing.
  void DialogEnded(const DialogEndRecord& end) override { after_.DialogEnded(end); }

private:
  TerminalSession& session_;
  MessageSink& after_;
};

/// The session, its operator and its sink, made together; after must outlive it.
struct Terminal {
  Terminal(ScriptedOperator* start, MessageSink& after) : op(session, start), sink(session, after) {}
  TerminalSession session;
  TerminalOperator op;
  TerminalSink sink;
};

} // namespace runtime::ui
