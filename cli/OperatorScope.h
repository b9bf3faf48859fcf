#pragma once
// Installing the tool's operator and message sink for the length of one module operation.
#include <vector>

#include "cli/Console.h"
#include "runtime/ui/Operator.h"
#include "runtime/ui/ScriptedOperator.h"

namespace cli {

/// Plays steps on the dialogs the module opens and prints its messages while alive.
class OperatorScope {
public:
  explicit OperatorScope(std::vector<runtime::ui::Step> steps)
      : op(std::move(steps)), previousOperator(runtime::ui::SetOperator(&op)),
        previousSink(runtime::ui::SetMessageSink(&sink)) {}
  ~OperatorScope() {
    runtime::ui::SetOperator(previousOperator);
    runtime::ui::SetMessageSink(previousSink);
  }
  OperatorScope(const OperatorScope&) = delete;
  OperatorScope& operator=(const OperatorScope&) = delete;

  const runtime::ui::ScriptedOperator& Operator() const { return op; }
  const ConsoleSink& Sink() const { return sink; }

private:
  runtime::ui::ScriptedOperator op;
  ConsoleSink sink;
  runtime::ui::Operator* previousOperator;
  runtime::ui::MessageSink* previousSink;
};

} // namespace cli
