#include "cli/ModuleOutcome.h"

namespace cli {

OperationEnd Classify(const Observations& seen) {
  if (seen.result == 1) return OperationEnd::Succeeded;
  if (seen.answerRefused) return OperationEnd::AnswerRefused;
  if (seen.terminalFailed) return OperationEnd::TerminalFailed;
  for (const runtime::ui::DialogEndRecord& dialog : seen.dialogs) {
    if (dialog.result < 0) return OperationEnd::DialogFailed;
  }
  // The module's dialogs end with 0 for IDCANCEL and go on only after a positive result.
  if (!seen.dialogs.empty() && seen.dialogs.back().result == 0) return OperationEnd::Cancelled;
  if (!seen.boxes.empty()) return OperationEnd::MessageShown;
  if (seen.allocationFailed) return OperationEnd::OutOfMemory;
  return OperationEnd::Unexplained;
}

} // namespace cli
