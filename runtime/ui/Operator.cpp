/*
 * Swaps one process-wide pointer, with null selecting the static Escape operator.
 */
#include "runtime/ui/Operator.h"

#include <utility>

namespace runtime::ui {
namespace {

EscapeOperator escapeOperator;
Operator* currentOperator = nullptr;

} // namespace

// A refusal is dropped, so the dialog may still be open on return.
void EscapeOperator::Operate(OpenDialog& dialog) { (void)dialog.PressEscape(); }

Operator* SetOperator(Operator* op) { return std::exchange(currentOperator, op); }

Operator& CurrentOperator() { return currentOperator != nullptr ? *currentOperator : escapeOperator; }

} // namespace runtime::ui
