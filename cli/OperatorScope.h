#pragma once
// Installing the tool's operator and message sink for the length of one module operation.
#include <optional>
#include <string>
#include <vector>

#include "cli/AllocationWatch.h"
#include "cli/Console.h"
#include "cli/ModuleOutcome.h"
#include "runtime/ui/Operator.h"
#include "runtime/ui/ScriptedOperator.h"
#include "runtime/ui/TerminalOperator.h"

namespace cli {

/// Plays steps on the dialogs the module opens, prints its messages and watches allocations while
/// alive. With interactive, the steps only set each dialog up and the person operates it on the
/// terminal, which also shows the module's message boxes; the terminal is back to normal once the
/// scope ends.
class OperatorScope {
public:
  explicit OperatorScope(std::vector<runtime::ui::Step> steps, bool interactive = false) : op(std::move(steps)) {
    if (interactive) terminal.emplace(&op, sink);
    previousOperator = runtime::ui::SetOperator(terminal ? &terminal->op : static_cast<runtime::ui::Operator*>(&op));
    previousSink = runtime::ui::SetMessageSink(terminal ? &terminal->sink : static_cast<runtime::ui::MessageSink*>(&sink));
  }
  ~OperatorScope() {
    runtime::ui::SetOperator(previousOperator);
    runtime::ui::SetMessageSink(previousSink);
  }
  OperatorScope(const OperatorScope&) = delete;
  OperatorScope& operator=(const OperatorScope&) = delete;

  const runtime::ui::ScriptedOperator& Operator() const { return op; }
  /// Why the terminal could not show a dialog; empty when it could, or was not asked to.
  std::string TerminalError() const { return terminal ? terminal->op.Error() : std::string(); }
  /// The last dialog the person ended on the terminal, as it was then.
  const runtime::ui::DialogSnapshot* FinalDialog() const {
    return terminal && !terminal->op.Finished().empty() ? &terminal->op.Finished().back() : nullptr;
  }
  const ConsoleSink& Sink() const { return sink; }
  /// What was seen of an operation that gave result.
  Observations Observed(int result) const {
    return {result, sink.Dialogs(), sink.Shown(), !op.Failures().empty(), !TerminalError().empty(), watch.Failed()};
  }

private:
  AllocationWatch watch;
  runtime::ui::ScriptedOperator op;
  ConsoleSink sink;
  // After sink: it passes what it showed on to sink as it goes.
  std::optional<runtime::ui::Terminal> terminal;
  runtime::ui::Operator* previousOperator = nullptr;
  runtime::ui::MessageSink* previousSink = nullptr;
};

/// For --dialog: whether the terminal can take the dialog; prints why not.
inline bool DialogTerminalReady(const Console& console) {
  const auto ready = runtime::ui::TerminalSession::Check();
  if (!ready) console.Error("--dialog needs a terminal to show the dialog on: " + ready.error().message);
  return ready.ok();
}

} // namespace cli
