#pragma once
// Where message boxes, failed consistency checks and the runtime's own problem reports go. There
// is no screen: a sink records or prints them. MessageBoxA always answers IDOK.
#include <string>
#include <vector>

#include "host/win32/Windows.h"

namespace runtime::ui {

/// One call of MessageBoxA.
struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string caption;
  std::string text;
  UINT style = 0;
  bool operator==(const MessageBoxRecord&) const = default;
};

/// One call of assert1.
struct AssertRecord {
  int line = 0;
  std::string file;
  bool operator==(const AssertRecord&) const = default;
};

/// What went wrong in the runtime while it served the module.
enum class ProblemKind {
  DialogCreation,   // a dialog could not be built; DialogBoxParamA gave -1
  DialogNotEnded,   // the operator and the close box left a dialog open; it ended with -1
  SpinnerLeak,      // a spinner interface was not released when its dialog was destroyed
  SpinnerRelease,   // ReleaseISpinner got something that is not an open spinner interface
};

/// A problem report with a message naming the dialog or control.
struct ProblemRecord {
  ProblemKind kind{};
  std::string text;
};

/// One modal dialog that the module ran with DialogBoxParamA, once it is over.
struct DialogEndRecord {
  /// The template's number.
  int templateId = 0;
  /// What DialogBoxParamA returned: what EndDialog gave, or -1 when the dialog could not be
  /// created or was never ended (a problem report says which).
  INT_PTR result = 0;
  bool operator==(const DialogEndRecord&) const = default;
};

/// Receives what the module shows the user and what the runtime reports.
class MessageSink {
public:
  virtual ~MessageSink() = default;
  virtual void ShowMessageBox(const MessageBoxRecord& box) = 0;
  virtual void ReportAssert(const AssertRecord& check) = 0;
  virtual void ReportProblem(const ProblemRecord& problem) = 0;
  /// A dialog has ended; nothing to show, so ignored unless a sink keeps it.
  virtual void DialogEnded(const DialogEndRecord&) {}
};

/// Keeps everything it receives, in order, for tests and for callers that print afterwards.
class RecordingSink : public MessageSink {
public:
  void ShowMessageBox(const MessageBoxRecord& box) override { boxes.push_back(box); }
  void ReportAssert(const AssertRecord& check) override { asserts.push_back(check); }
  void ReportProblem(const ProblemRecord& problem) override { problems.push_back(problem); }
  void DialogEnded(const DialogEndRecord& end) override { dialogs.push_back(end); }

  std::size_t CountProblems(ProblemKind kind) const;

  std::vector<MessageBoxRecord> boxes;
  std::vector<AssertRecord> asserts;
  std::vector<ProblemRecord> problems;
  std::vector<DialogEndRecord> dialogs;
};

/// Makes sink the current one and returns the previous; null restores the default, which prints
/// to standard error. The sink is not owned and must outlive its use.
MessageSink* SetMessageSink(MessageSink* sink);
/// The current sink.
MessageSink& CurrentSink();
/// Reports a problem to the current sink.
void ReportProblem(ProblemKind kind, std::string text);

} // namespace runtime::ui
