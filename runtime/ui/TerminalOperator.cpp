#include "runtime/ui/TerminalOperator.h"

#include <exception>

#include "runtime/ui/DialogController.h"
#include "runtime/ui/TerminalLayout.h"
#include "runtime/ui/TerminalPainter.h"

namespace runtime::ui {
namespace {

bool IsEscape(const InputEvent& event) {
  return event.type == InputEvent::Type::Key && event.key.kind == KeyPress::Kind::Escape;
}

// Runs one dialog on the screen until it ends.
void RunOnScreen(TerminalSession& session, DialogController& controller) {
  while (!controller.Ended()) {
    const DialogPlacement placed = PlaceDialog(controller.Shot(), session.Rows(), session.Cols());
    if (placed.fits) {
      PaintDialog(controller, placed, session.Unicode());
    } else {
      PaintTooSmall(controller.Shot().caption, placed.frame.rows, placed.frame.cols, session.Unicode());
    }
    const InputEvent event = session.Read();
    if (event.type == InputEvent::Type::Closed) {
      // Nobody is left to answer: cancel, and if that is refused leave the dialog to its close box.
      controller.Press(KeyPress::Of(KeyPress::Kind::Escape));
      // Returns without asking whether the cancel worked; Operate checks Ended() itself before it
      // records the dialog.
      return;
    }
    // The controls are not on the screen in this state, so other keys and clicks are dropped
    // rather than applied to something the person cannot see.
    if (!placed.fits) {
      if (IsEscape(event)) controller.Press(event.key);
      continue;
    }
    switch (event.type) {
    case InputEvent::Type::Key: controller.Press(event.key); break;
    // The controller counts from the client area's top-left cell. With the client at row 2, a
    // click on screen row 5 arrives as row 3, and one on the caption row as -1, the row
    // CloseBoxCells uses.
    case InputEvent::Type::Click: controller.Click(event.row - placed.client.row, event.col - placed.client.col); break;
    case InputEvent::Type::Wheel:
      controller.Wheel(event.row - placed.client.row, event.col - placed.client.col, event.lines);
      break;
    case InputEvent::Type::Redraw: session.ForceRedraw(); continue;
    default: continue;
    }
    // Reached after a key, click or wheel event; the other cases continue the loop, so a status
    // still standing does not beep again on a redraw.
    if (!controller.Status().empty()) session.Beep();
  }
}

} // namespace

void TerminalOperator::Operate(OpenDialog& dialog) {
  if (start_ != nullptr) {
    start_->Operate(dialog);
    if (!start_->Failures().empty() || dialog.Ended()) return;
  }
  try {
    ScreenTurn turn(session_);
    if (!turn.Entered()) {
      error_ = session_.Error();
      return;
    }
    DialogController controller(dialog);
    RunOnScreen(session_, controller);
    // The snapshot is copied while the controller still exists. A dialog that refused the cancel
    // on closed input has not ended and is not recorded.
    if (controller.Ended()) finished_.push_back(controller.Shot());
  } catch (const std::exception& e) {
    // The turn is over and the screen down; the dialog is left to its close box, which cancels it.
    error_ = std::string("the dialog on the terminal failed: ") + e.what();
  } catch (...) {
    error_ = "the dialog on the terminal failed";
  }
}

void TerminalSink::ShowMessageBox(const MessageBoxRecord& box) {
  // A turn already on is a dialog's, whose procedure shows the box: it stays in view around it.
  const bool overDialog = session_.Active();
  try {
    ScreenTurn turn(session_);
    while (turn.Entered()) {
      const MessageBoxLayout layout = LayOutMessageBox(box, session_.Rows(), session_.Cols(), session_.Unicode());
      if (layout.placed.fits) {
        PaintMessageBox(layout, overDialog);
      } else {
        PaintTooSmall(box.caption, layout.placed.frame.rows, layout.placed.frame.cols, session_.Unicode());
      }
      const InputEvent event = session_.Read();
      if (event.type == InputEvent::Type::Closed) break;
      if (event.type == InputEvent::Type::Key) {
        const KeyPress& key = event.key;
        const bool ok = key.kind == KeyPress::Kind::Enter || key.kind == KeyPress::Kind::Escape ||
                        (key.kind == KeyPress::Kind::Character &&
                         (key.character == L' ' || key.character == L'o' || key.character == L'O'));
        if (ok) break;
      } else if (event.type == InputEvent::Type::Click && layout.placed.fits &&
                 layout.button.Contains(event.row, event.col)) {
        break;
      } else if (event.type == InputEvent::Type::Redraw) {
        session_.ForceRedraw();
      }
    }
  } catch (...) {
    // The box could not be shown; it still reaches after below, and MessageBoxA answers IDOK.
  }
  session_.AfterScreen([this, box] { after_.ShowMessageBox(box); });
}

void TerminalSink::ReportAssert(const AssertRecord& check) {
  session_.AfterScreen([this, check] { after_.ReportAssert(check); });
}

void TerminalSink::ReportProblem(const ProblemRecord& problem) {
  session_.AfterScreen([this, problem] { after_.ReportProblem(problem); });
}

} // namespace runtime::ui
