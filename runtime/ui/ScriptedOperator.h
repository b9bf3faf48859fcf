#pragma once
// An operator that plays a fixed list of user steps, for tests and for a command line that
// turns its flags into steps.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "runtime/ui/Operator.h"

namespace runtime::ui {

/// One user step: what it does to the open dialog, and a description for error reports.
struct Step {
  std::string description;
  std::function<ActionResult(OpenDialog&)> action;

  static Step Click(int id);
  static Step SetCheck(int id, bool checked);
  static Step SelectLine(int id, int index);
  static Step SelectLine(int id, std::string text);
  static Step Type(int id, std::string text);
  static Step MoveSpinner(int id, double value);
  static Step PressEnter();
  static Step PressEscape();
  static Step CloseBox();
  /// Looks at the dialog and may act on it; a failure it returns stops the script.
  static Step Inspect(std::string description, std::function<ActionResult(OpenDialog&)> look);
  /// Stores a snapshot of the dialog in target (which must outlive the run).
  static Step Capture(DialogSnapshot& target);
};

/// A refused step.
struct StepFailure {
  std::size_t step = 0;
  std::string description;
  ActionError error;
};

/// Plays its steps in order, on whatever dialogs open, until they run out. A dialog gets steps
/// until it ends; the remaining steps go to the next dialog (also to one opened from within a
/// step). The first refused step is recorded and ends the script: no later step runs, so a
/// wrong answer is never confirmed by the steps after it.
class ScriptedOperator : public Operator {
public:
  explicit ScriptedOperator(std::vector<Step> steps) : steps_(std::move(steps)) {}
  void Operate(OpenDialog& dialog) override;

  /// Empty while every step went through.
  const std::vector<StepFailure>& Failures() const { return failures_; }
  /// Steps that have been played or skipped after a failure.
  std::size_t StepsPlayed() const { return next_; }
  bool Finished() const { return next_ >= steps_.size(); }

private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::vector<StepFailure> failures_;
};

} // namespace runtime::ui
