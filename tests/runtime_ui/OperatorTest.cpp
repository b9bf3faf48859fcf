// What an operator can do to an open dialog, what the dialog procedure hears of it, and what is
// refused.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "runtime/ui/Dialog.h"
#include "runtime/ui/MainWindow.h"
#include "runtime/ui/Win32Extra.h"

namespace {

using runtime::ui::ActionResult;
using runtime::ui::Done;
using runtime::ui::OpenDialog;
using runtime::ui::Step;
using uitest::Proc;

class OperatorTest : public uitest::UiTest {
protected:
  // Replaces Proc().onInit, so it has to be called before Run. Two lines share the text "Camera02"
  // so that a search by text has to choose between them.
  void FillCameraList() {
    Proc().onInit = [](HWND dialog) {
      for (const char* name : {"Camera01", "Camera02", "Camera02"})
        SendMessageA(GetDlgItem(dialog, uitest::kCameraList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    };
  }
  // Takes the high word of each recorded WM_COMMAND, in arrival order, so the entries line up one
  // for one with CommandIds().
  std::vector<WORD> Notifications() const {
    std::vector<WORD> codes;
    for (const auto& m : Proc().Of(WM_COMMAND)) codes.push_back(HIWORD(m.wParam));
    return codes;
  }
};

TEST_F(OperatorTest, ClickingAnAutomaticCheckBoxTogglesItBeforeTheDialogHears) {
  std::vector<UINT> statesHeard;
  Proc().hook = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    // The state is read while the message is being handled. Reading it after Run would show only
    // the final state and could not tell whether the toggle came before the notification.
    if (message == WM_COMMAND && LOWORD(wParam) == uitest::kKeysBox)
      statesHeard.push_back(IsDlgButtonChecked(dialog, uitest::kKeysBox));
    // Zero lets TestDialogProc go on to its own IDOK and IDCANCEL handling; any other answer would
    // stop there and the dialog would not end on Enter.
    return 0;
  };
  Run(uitest::CompiledTemplate(200), {Step::Click(uitest::kKeysBox), Step::Click(uitest::kKeysBox),
                                      Step::SetCheck(uitest::kKeysBox, true), Step::SetCheck(uitest::kKeysBox, true),
                                      Step::SetCheck(uitest::kKeysBox, false), Step::PressEnter()});
  EXPECT_TRUE(failures.empty());
  // SetCheck clicks only when the state differs: the second SetCheck(true) is silent.
  EXPECT_EQ(statesHeard, (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}));
  const auto commands = Proc().Of(WM_COMMAND);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(HIWORD(commands[0].wParam), BN_CLICKED);
}

TEST_F(OperatorTest, SelectingListLinesByIndexAndByText) {
  FillCameraList();
  std::vector<int> selections;
  Proc().hook = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    // Only selection changes count. The index is fetched from the list at that moment, so the test
    // sees what a real procedure would see inside its handler.
    if (message == WM_COMMAND && LOWORD(wParam) == uitest::kCameraList && HIWORD(wParam) == LBN_SELCHANGE)
      selections.push_back(static_cast<int>(SendMessageA(GetDlgItem(dialog, uitest::kCameraList), LB_GETCURSEL, 0, 0)));
    return 0;
  };
  // The first step picks index 2, which already reads "Camera02". Selecting by that text then
  // moves to index 1, which shows that the search starts at the top and does not settle for the
  // current line.
  Run(uitest::CompiledTemplate(200),
      {Step::SelectLine(uitest::kCameraList, 2), Step::SelectLine(uitest::kCameraList, "Camera02"),
       Step::Inspect("look", [](OpenDialog& d) -> ActionResult {
         EXPECT_EQ(d.Lines(uitest::kCameraList).value(),
                   (std::vector<std::string>{"Camera01", "Camera02", "Camera02"}));
         EXPECT_EQ(d.Selection(uitest::kCameraList).value(), 1);
         return Done{};
       }),
       Step::SelectLine(uitest::kCameraList, "Camera03")});
  EXPECT_EQ(selections, (std::vector<int>{2, 1})); // the first line of that text
  ASSERT_EQ(failures.size(), 1u);
  // Steps are counted from zero and Inspect counts too, so the fourth step is number 3.
  EXPECT_EQ(failures[0].step, 3u);
  EXPECT_EQ(failures[0].error.controlId, uitest::kCameraList);
  EXPECT_EQ(failures[0].error.message, "control 10 (ListBox) has no line \"Camera03\"");
}

TEST_F(OperatorTest, TypingRespectsTheEditLimit) {
  Proc().onInit = [](HWND dialog) {
    SendMessageA(GetDlgItem(dialog, uitest::kNameEdit), EM_LIMITTEXT, 5, 0);
    SetDlgItemTextA(dialog, uitest::kNameEdit, "longer than five"); // the limit is for typing only
  };
  std::string before, after;
  // With a limit of 5, typing "abcdefgh" leaves "abcde". The next step types exactly that text, so
  // nothing changes and no second EN_CHANGE is sent.
  Run(uitest::CompiledTemplate(200),
      {Step::Inspect("before", [&](OpenDialog& d) -> ActionResult {
         before = d.Text(uitest::kNameEdit).value();
         return Done{};
       }),
       Step::Type(uitest::kNameEdit, "abcdefgh"), Step::Type(uitest::kNameEdit, "abcde"),
       Step::Inspect("after", [&](OpenDialog& d) -> ActionResult {
         after = d.Text(uitest::kNameEdit).value();
         return Done{};
       })});
  // Text set by the program keeps all 16 characters although the limit of 5 was set before it.
  EXPECT_EQ(before, "longer than five");
  EXPECT_EQ(after, "abcde");
  // One EN_CHANGE: the second step typed what was already there.
  EXPECT_EQ(Proc().CommandIds().front(), uitest::kNameEdit);
  EXPECT_EQ(Notifications().front(), runtime::ui::EN_CHANGE);
  // The edit appears once, so SetDlgItemTextA during WM_INITDIALOG added no command of its own.
  // IDCANCEL comes from the close box, which ends a dialog whose script has run out.
  EXPECT_EQ(Proc().CommandIds(), (std::vector<WORD>{uitest::kNameEdit, IDCANCEL}));
}

// Each way out ends in a command that TestDialogProc turns into a result: Enter sends IDOK and
// gives 1, Escape sends IDCANCEL and gives 0. The procedure leaves WM_CLOSE unanswered, so the
// close box is followed by IDCANCEL and also gives 0.
TEST_F(OperatorTest, EnterEscapeAndCloseBox) {
  const struct {
    const char* name;
    Step step;
    INT_PTR result;
    std::vector<UINT> tail; // the last messages the procedure saw
  } cases[] = {
      {"Enter", Step::PressEnter(), 1, {WM_COMMAND, WM_DESTROY}},
      {"Escape", Step::PressEscape(), 0, {WM_COMMAND, WM_DESTROY}},
      {"close box", Step::CloseBox(), 0, {WM_CLOSE, WM_COMMAND, WM_DESTROY}},
  };
  for (const auto& c : cases) {
    // Drops the messages of the previous case; otherwise they would pile up in the shared state.
    Proc() = {};
    EXPECT_EQ(Run(uitest::CompiledTemplate(200), {c.step}), c.result) << c.name;
    const auto kinds = Proc().Kinds();
    // Guards the iterator arithmetic below: stepping back further than the list is long would
    // leave the vector.
    ASSERT_GE(kinds.size(), c.tail.size());
    // Only the end of the list is compared, so the messages sent while the dialog opens do not
    // matter here.
    EXPECT_EQ(std::vector<UINT>(kinds.end() - static_cast<std::ptrdiff_t>(c.tail.size()), kinds.end()), c.tail) << c.name;
    EXPECT_TRUE(failures.empty()) << c.name;
  }
}

TEST_F(OperatorTest, EnterGivesTheDefaultButtonsCommand) {
  // The default button is 40 while the OK button is a plain one, so Enter has to follow the button
  // style and not the id. TestDialogProc does not end on 40, which leaves the dialog open for the
  // Escape step.
  auto dialog = uitest::MakeDialog("Defaults", {uitest::MakeItem(runtime::ui::ATOM_BUTTON, 1, "OK", BS_PUSHBUTTON),
                                                uitest::MakeItem(runtime::ui::ATOM_BUTTON, 40, "Go", BS_DEFPUSHBUTTON)});
  Proc().endOnCancel = true;
  Run(dialog, {Step::PressEnter(), Step::PressEscape()});
  // IDCANCEL is sent although this dialog has no control with that id.
  EXPECT_EQ(Proc().CommandIds(), (std::vector<WORD>{40, IDCANCEL}));

  // Without a default button Enter means IDOK.
  Proc() = {};
  EXPECT_EQ(Run(uitest::MakeDialog("None", {}), {Step::PressEnter()}), 1);
}

TEST_F(OperatorTest, DisabledAndMissingControlsRefuseInput) {
  FillCameraList();
  // Copied before the assignment below replaces it, so that the new callback can still fill the
  // list.
  auto fill = Proc().onInit;
  Proc().onInit = [fill](HWND dialog) {
    fill(dialog);
    // The locked check box is not in this list because the template already creates it disabled.
    for (int id : {uitest::kCameraList, uitest::kNameEdit, uitest::kApply, IDOK, IDCANCEL})
      EnableWindow(GetDlgItem(dialog, id), FALSE);
  };
  // Each case pairs one step with the control id and message its failure must carry. Escape and
  // the close box both depend on the Cancel button, so both report IDCANCEL. A control that does
  // not exist is still reported under the id that was asked for.
  const struct {
    const char* name;
    Step step;
    int id;
    const char* message;
  } cases[] = {
      {"check box", Step::Click(uitest::kLockedBox), uitest::kLockedBox, "control 12 (Button) is disabled"},
      {"set check", Step::SetCheck(uitest::kLockedBox, true), uitest::kLockedBox, "control 12 (Button) is disabled"},
      {"button", Step::Click(uitest::kApply), uitest::kApply, "control 17 (Button) is disabled"},
      {"list", Step::SelectLine(uitest::kCameraList, 0), uitest::kCameraList, "control 10 (ListBox) is disabled"},
      {"edit", Step::Type(uitest::kNameEdit, "x"), uitest::kNameEdit, "control 15 (Edit) is disabled"},
      {"Enter", Step::PressEnter(), IDOK, "the default button control 1 (Button) is disabled"},
      {"Escape", Step::PressEscape(), IDCANCEL, "the Cancel button is disabled"},
      {"close box", Step::CloseBox(), IDCANCEL, "the Cancel button is disabled"},
      {"missing", Step::Click(4711), 4711, "dialog \"Test Options\" has no control 4711"},
      {"wrong kind", Step::MoveSpinner(uitest::kNameEdit, 1), uitest::kNameEdit, "control 15 (Edit) is not a spinner"},
      {"group box", Step::Click(-1), -1, "control -1 (Static) is not a button"},
  };
  for (const auto& c : cases) {
    // Only the messages are cleared. Resetting the whole state, as the Enter and Escape test does,
    // would also drop onInit, and the controls would stay enabled in the next case.
    Proc().messages.clear();
    // The sink lives as long as the fixture, so without this the count of DialogNotEnded would
    // grow by one with each case.
    sink.problems.clear();
    // The script stops at its first failure. The added PressEnter would fail as well, since OK is
    // disabled, yet one failure is expected, at step 0.
    EXPECT_EQ(Run(uitest::CompiledTemplate(200), {c.step, Step::PressEnter()}), -1) << c.name;
    ASSERT_EQ(failures.size(), 1u) << c.name;
    EXPECT_EQ(failures[0].step, 0u) << c.name;
    EXPECT_EQ(failures[0].error.controlId, c.id) << c.name;
    EXPECT_EQ(failures[0].error.message, c.message) << c.name;
    // A refused input must not reach the procedure at all, not even as a command that it could
    // ignore.
    EXPECT_TRUE(Proc().Of(WM_COMMAND).empty()) << c.name;
    // With Cancel disabled nothing can end the dialog: it ends with -1 and says so.
    EXPECT_EQ(sink.CountProblems(runtime::ui::ProblemKind::DialogNotEnded), 1u) << c.name;
  }
}

TEST_F(OperatorTest, StepsRunOnAcrossDialogsOpenedOneAfterAnother) {
  // The Apply button opens a second dialog; the steps after the click answer it.
  std::vector<INT_PTR> inner;
  Proc().hook = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    // Both dialogs use TestDialogProc and the same hook. The parent test limits this branch to the
    // outer dialog, which Run opens on the main window; the inner one has the outer dialog as its
    // parent.
    if (message == WM_COMMAND && LOWORD(wParam) == uitest::kApply && GetParent(dialog) == runtime::MainWindow()) {
      const auto bytes = runtime::ui::WriteDialogTemplate(uitest::MakeDialog(
          "Inner", {uitest::MakeItem(runtime::ui::ATOM_BUTTON, 1, "OK", BS_DEFPUSHBUTTON),
                    uitest::MakeItem(runtime::ui::ATOM_EDIT, 5, "", WS_TABSTOP)}));
      // RunDialog returns only when the inner dialog has ended, so the outer click is still in
      // progress while the next steps are played. The result is stored after that.
      inner.push_back(runtime::ui::RunDialog(bytes, dialog, uitest::TestDialogProc, 0));
      // Marks the command as handled, so TestDialogProc returns without looking at it further.
      return 1;
    }
    return 0;
  };
  // Click opens the inner dialog, Type and PressEnter answer it and give 1, then the check box and
  // PressEscape go to the outer dialog again and give 0.
  const INT_PTR outer = Run(uitest::CompiledTemplate(200),
                            {Step::Click(uitest::kApply), Step::Type(5, "inner text"), Step::PressEnter(),
                             Step::Click(uitest::kKeysBox), Step::PressEscape()});
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(inner, (std::vector<INT_PTR>{1}));
  EXPECT_EQ(outer, 0);
  // One list covers both dialogs. The Apply command stands first because TestDialogProc records a
  // message before it calls the hook, and 5 is the inner edit reporting its new text.
  EXPECT_EQ(Proc().CommandIds(), (std::vector<WORD>{uitest::kApply, 5, IDOK, uitest::kKeysBox, IDCANCEL}));
}

TEST_F(OperatorTest, LooksAtTheDialogReportMissingControlsAndKinds) {
  Run(uitest::CompiledTemplate(200), {Step::Inspect("look", [](OpenDialog& d) -> ActionResult {
        EXPECT_EQ(d.Caption(), "Test Options");
        EXPECT_EQ(d.Checked(uitest::kKeysBox).value(), false);
        EXPECT_EQ(d.Enabled(uitest::kLockedBox).value(), false);
        // OK is a push button with no check state and the name edit has no lines, so these queries
        // return an error instead of false or an empty list.
        EXPECT_FALSE(d.Checked(IDOK));
        EXPECT_FALSE(d.Lines(uitest::kNameEdit));
        EXPECT_FALSE(d.ReadSpinner(4711));
        EXPECT_EQ(d.ReadSpinner(4711).error().controlId, 4711);
        const auto shot = d.Snapshot();
        // The count belongs to template 200; adding or removing a control there means changing it
        // here.
        EXPECT_EQ(shot.controls.size(), 12u);
        EXPECT_EQ(shot.Find(uitest::kNameEdit)->limit, runtime::ui::EDIT_DEFAULT_LIMIT);
        EXPECT_TRUE(shot.Find(uitest::kSpinner)->spinner.has_value());

        // Ending the dialog from inside a step shows at once in Ended() and EndResult(), while the
        // OpenDialog object can still be questioned.
        EndDialog(d.Handle(), 3);
        EXPECT_TRUE(d.Ended());
        EXPECT_EQ(d.EndResult(), 3);
        // The late click hands its error back to the caller. The step itself still returns Done,
        // so nothing is added to failures.
        const auto late = d.Click(IDOK);
        EXPECT_FALSE(late);
        EXPECT_EQ(late.error().message, "the dialog has already ended");
        return Done{};
      }),
                                      Step::Click(IDOK)});
  EXPECT_TRUE(failures.empty()); // the step after the end waits for the next dialog
  // Neither the late click nor the waiting Click step reached the procedure of the ended dialog.
  EXPECT_TRUE(Proc().Of(WM_COMMAND).empty());
}

} // namespace
