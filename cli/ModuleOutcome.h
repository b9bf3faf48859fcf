#pragma once
// Why a module operation ended as it did, decided from what the tool saw while it ran: how each
// dialog ended, the message boxes shown, the tool's own answers refused, allocations that failed.
// The module's result alone says only success or failure.
#include <string>
#include <vector>

#include "runtime/ui/MessageSink.h"

namespace cli {

/// What the tool saw during one export or import.
struct Observations {
  /// What DoExport or DoImport gave: 1 for success.
  int result = 0;
  /// Each dialog the module ran, as it ended.
  std::vector<runtime::ui::DialogEndRecord> dialogs;
  /// The texts of the message boxes shown, in order.
  std::vector<std::string> boxes;
  /// A step of the tool's answers to a dialog was refused (the step failure says why).
  bool answerRefused = false;
  /// The terminal could not show a dialog (its error says why).
  bool terminalFailed = false;
  /// An allocation failed while the module ran (AllocationWatch).
  bool allocationFailed = false;
};

enum class OperationEnd {
  Succeeded,
  /// The tool's answers were refused and the dialog closed; the refusal is the cause.
  AnswerRefused,
  /// The terminal could not show the dialog; its error is the cause.
  TerminalFailed,
  /// A dialog could not be created or did not end (-1); the host's report is the cause.
  DialogFailed,
  /// The person ended a dialog without OK: Escape, Cancel, the close box, Ctrl-C.
  Cancelled,
  /// The module showed a message box: the last one says what failed.
  MessageShown,
  /// An allocation failed and the module said nothing.
  OutOfMemory,
  /// The module failed and none of the above was seen.
  Unexplained,
};

/// The first cause that holds, in the order of OperationEnd: a dialog's end comes before what
/// the module did after it, a message box before a failed allocation (the box says more).
OperationEnd Classify(const Observations& seen);

/// What the tool says of a cancelled operation.
inline constexpr const char* kCancelledText = "cancelled; nothing was written";

} // namespace cli
