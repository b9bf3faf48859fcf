#pragma once
// Operators take the user's part when a dialog is open: there is no screen to wait on.
#include "runtime/ui/OpenDialog.h"

namespace runtime::ui {

/// Acts on an open dialog as a user would. Operate returns when the operator is done with the
/// dialog, whether or not the dialog has ended.
class Operator {
public:
  virtual ~Operator() = default;
  virtual void Operate(OpenDialog& dialog) = 0;
};

/// The operator used when none is set: presses Escape.
class EscapeOperator : public Operator {
public:
  void Operate(OpenDialog& dialog) override;
};

/// Makes op the current operator and returns the previous one; null restores the default
/// EscapeOperator. The operator is not owned and must outlive its use.
Operator* SetOperator(Operator* op);
/// The current operator.
Operator& CurrentOperator();

} // namespace runtime::ui
