/*
 * Routes MessageBoxA and assert1 calls and the runtime's problem reports to one current sink.
 * These functions build a record and hand it to CurrentSink(), which is looked up per call, so a
 * swap through SetMessageSink takes effect from the next report. While no sink is set, a static
 * one writes to stderr.
 */
#include "runtime/ui/MessageSink.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "host/sdk/Globals.h"

namespace runtime::ui {
namespace {

const char* ProblemName(ProblemKind kind) {
  switch (kind) {
  case ProblemKind::DialogCreation: return "dialog creation";
  case ProblemKind::DialogNotEnded: return "dialog not ended";
  case ProblemKind::SpinnerLeak: return "spinner leak";
  case ProblemKind::SpinnerRelease: return "spinner release";
  }
  // Reached only for a value that is none of the enumerators.
  return "problem";
}

class StandardErrorSink : public MessageSink {
public:
  void ShowMessageBox(const MessageBoxRecord& box) override {
    std::fprintf(stderr, "[%s] %s\n", box.caption.c_str(), box.text.c_str());
  }
  void ReportAssert(const AssertRecord& check) override {
    std::fprintf(stderr, "assertion failed: %s, line %d\n", check.file.c_str(), check.line);
  }
  void ReportProblem(const ProblemRecord& problem) override {
    std::fprintf(stderr, "runtime: %s: %s\n", ProblemName(problem.kind), problem.text.c_str());
  }
};

StandardErrorSink standardErrorSink;
MessageSink* currentSink = nullptr;

} // namespace

std::size_t RecordingSink::CountProblems(ProblemKind kind) const {
  return static_cast<std::size_t>(
      std::count_if(problems.begin(), problems.end(), [kind](const ProblemRecord& p) { return p.kind == kind; }));
}

// The returned pointer lets a caller put the earlier sink back when it is done.
MessageSink* SetMessageSink(MessageSink* sink) { return std::exchange(currentSink, sink); }

MessageSink& CurrentSink() { return currentSink != nullptr ? *currentSink : standardErrorSink; }

void ReportProblem(ProblemKind kind, std::string text) { CurrentSink().ReportProblem({kind, std::move(text)}); }

} // namespace runtime::ui

// Null text becomes an empty string, since a std::string cannot be built from a null pointer.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // A null caption shows as "Error", as on the platform.
  runtime::ui::CurrentSink().ShowMessageBox({owner, caption != nullptr ? caption : "Error", text != nullptr ? text : "", type});
  return IDOK;
}

void assert1(int line, const char* file) {
  runtime::ui::CurrentSink().ReportAssert({line, file != nullptr ? file : ""});
}
