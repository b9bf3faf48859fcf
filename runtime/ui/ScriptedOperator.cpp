/*
 * Turns user actions into stored steps and plays them against open dialogs. The factories pair a
 * description with a callable that acts on the OpenDialog later, when Operate reaches it. The
 * position next_ belongs to the operator, not to one Operate call, so successive and nested
 * dialogs draw from the same list.
 */
#include "runtime/ui/ScriptedOperator.h"

#include <cstdio>

namespace runtime::ui {
namespace {

std::string Number(double value) {
  char text[32];
  // %g keeps six significant digits, so 1234567 reads 1.23457e+06 in the description; the step
  // still moves to the full value.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

} // namespace

Step Step::Click(int id) {
  return {"click control " + std::to_string(id), [id](OpenDialog& d) { return d.Click(id); }};
}

Step Step::SetCheck(int id, bool checked) {
  return {std::string(checked ? "check" : "uncheck") + " control " + std::to_string(id),
          [id, checked](OpenDialog& d) { return d.SetCheck(id, checked); }};
}

Step Step::SelectLine(int id, int index) {
  return {"select line " + std::to_string(index) + " of control " + std::to_string(id),
          [id, index](OpenDialog& d) { return d.SelectLine(id, index); }};
}

Step Step::SelectLine(int id, std::string text) {
  return {"select line \"" + text + "\" of control " + std::to_string(id),
          [id, text](OpenDialog& d) { return d.SelectLine(id, text); }};
}

Step Step::Type(int id, std::string text) {
  return {"type \"" + text + "\" into control " + std::to_string(id),
          [id, text](OpenDialog& d) { return d.Type(id, text); }};
}

Step Step::MoveSpinner(int id, double value) {
  return {"move spinner " + std::to_string(id) + " to " + Number(value),
          [id, value](OpenDialog& d) { return d.MoveSpinner(id, value); }};
}

Step Step::PressEnter() {
  return {"press Enter", [](OpenDialog& d) { return d.PressEnter(); }};
}

Step Step::PressEscape() {
  return {"press Escape", [](OpenDialog& d) { return d.PressEscape(); }};
}

Step Step::CloseBox() {
  return {"close the dialog with its close box", [](OpenDialog& d) { return d.CloseBox(); }};
}

Step Step::Inspect(std::string description, std::function<ActionResult(OpenDialog&)> look) {
  return {std::move(description), std::move(look)};
}

Step Step::Capture(DialogSnapshot& target) {
  return {"capture the dialog", [&target](OpenDialog& d) -> ActionResult {
            target = d.Snapshot();
            return Done{};
          }};
}

void ScriptedOperator::Operate(OpenDialog& dialog) {
  while (next_ < steps_.size() && !dialog.Ended()) {
    // Advance first: a step may open another dialog, which plays the following steps.
    const std::size_t index = next_++;
    // index is kept apart from next_, which a nested dialog may have moved on by the time the
    // action returns.
    const ActionResult outcome = steps_[index].action(dialog);
    if (!outcome) {
      failures_.push_back({index, steps_[index].description, outcome.error()});
      // With five steps, a refusal at index 1 sets next_ to 5, which also stops any outer Operate
      // call still in its loop.
      next_ = steps_.size();
    }
  }
}

} // namespace runtime::ui
