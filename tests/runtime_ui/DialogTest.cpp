// Modal dialogs: creation from templates, the order of messages, how a dialog ends, and the
// window functions that dialog procedures call.
#include <gtest/gtest.h>

#include <cstring>

#include "UiTestSupport.h"
#include "host/sdk/CustomControls.h"
#include "host/sdk/Globals.h"
#include "runtime/ui/ControlClasses.h"
#include "runtime/ui/Dialog.h"
#include "runtime/ui/MainWindow.h"
#include "runtime/ui/Window.h"

namespace {

using runtime::ui::ProblemKind;
using runtime::ui::Step;
using uitest::Proc;

// Opens templates with a script of steps standing in for the user, and checks the outcome from
// three sides: the return value, the messages that the test procedure noted in Proc(), and the
// problems reported to sink. The procedure's reactions, such as onInit and hook, are set before
// the run because they are called during it. Window handles die with the dialog, so checks on open
// windows sit inside those callbacks, and what is needed later is copied out by Capture or Inspect
// steps.
class DialogTest : public uitest::UiTest {};

TEST_F(DialogTest, ProcedureSeesInitWithParamThenCommandsThenDestroyLast) {
  const INT_PTR result = Run(uitest::CompiledTemplate(200), {Step::Click(uitest::kApply), Step::PressEnter()}, 4242);
  EXPECT_EQ(result, 1);
  const auto kinds = Proc().Kinds();
  ASSERT_GE(kinds.size(), 4u);
  EXPECT_EQ(kinds.front(), WM_INITDIALOG);
  EXPECT_EQ(Proc().messages.front().lParam, 4242);
  // Enter arrives as the command of the default push button, which is OK in this template.
  EXPECT_EQ(Proc().CommandIds(), (std::vector<WORD>{uitest::kApply, IDOK}));
  EXPECT_EQ(kinds.back(), WM_DESTROY);
  EXPECT_EQ(Proc().Of(WM_DESTROY).size(), 1u);
  EXPECT_TRUE(failures.empty());
}

TEST_F(DialogTest, HandlesAreDeadOnceTheDialogReturns) {
  Run(uitest::CompiledTemplate(200), {});
  // This handle outlives its window, and each call on it below has to fail through its return
  // value.
  const HWND dialog = Proc().messages.front().window;
  EXPECT_EQ(GetDlgItem(dialog, IDOK), nullptr);
  EXPECT_EQ(SendMessageA(dialog, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_FALSE(IsWindowEnabled(dialog));
  EXPECT_FALSE(EndDialog(dialog, 1));
  EXPECT_EQ(GetParent(dialog), nullptr);
  // Made-up handles fail the same way, without being touched.
  const HWND bogus = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0xdead0));
  EXPECT_EQ(SetDlgItemTextA(bogus, 1, "x"), FALSE);
  EXPECT_EQ(EnableWindow(bogus, TRUE), FALSE);
  EXPECT_EQ(SetFocus(bogus), nullptr);
  EXPECT_FALSE(CenterWindow(bogus, nullptr));
}

TEST_F(DialogTest, CustomClassesNeedInitCustomControls) {
  runtime::ui::UnregisterCustomControls();
  // Template 200 has items of two custom classes. The first one without a registration stops the
  // creation before the procedure gets any message.
  EXPECT_EQ(Run(uitest::CompiledTemplate(200), {Step::PressEnter()}), -1);
  EXPECT_TRUE(Proc().messages.empty());
  ASSERT_EQ(sink.CountProblems(ProblemKind::DialogCreation), 1u);
  EXPECT_NE(sink.problems[0].text.find("\"CUSTEDIT\" is not registered"), std::string::npos) << sink.problems[0].text;

  InitCustomControls(nullptr);
  EXPECT_EQ(Run(uitest::CompiledTemplate(200), {Step::PressEnter()}), 1);
}

TEST_F(DialogTest, CreationFailuresGiveMinusOneAndAReport) {
  const auto unknownClass =
      runtime::ui::WriteDialogTemplate(uitest::MakeDialog("Odd", {uitest::MakeItem("FancyControl", 5, "", 0)}));
  // Five bytes are fewer than the eight of the two style fields that a classic template opens
  // with.
  const std::vector<std::uint8_t> damaged(5, 0);
  // The table holds spans, so the vectors above have to outlive it.
  const struct {
    const char* name;
    std::span<const std::uint8_t> bytes;
    HWND parent;
    const char* says;
  } cases[] = {
      {"unknown class", unknownClass, runtime::MainWindow(), "item 0 (id 5): window class \"FancyControl\" is not registered"},
      {"damaged", damaged, runtime::MainWindow(), "runs past the end"},
      {"dead owner", uitest::CompiledTemplate(200), reinterpret_cast<HWND>(static_cast<UINT_PTR>(8)), "owner"},
  };
  for (const auto& c : cases) {
    sink.problems.clear();
    // Messages and problems pile up over runs; without clearing both, the checks would see those
    // of the case before.
    Proc() = {};
    EXPECT_EQ(runtime::ui::RunDialog(c.bytes, c.parent, uitest::TestDialogProc, 0), -1) << c.name;
    EXPECT_TRUE(Proc().messages.empty()) << c.name;
    ASSERT_EQ(sink.problems.size(), 1u) << c.name;
    EXPECT_NE(sink.problems[0].text.find(c.says), std::string::npos) << c.name << ": " << sink.problems[0].text;
  }
}

TEST_F(DialogTest, DialogBoxParamRefusesWhatItCannotFind) {
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(105), runtime::MainWindow(), uitest::TestDialogProc, 0), -1);
  EXPECT_EQ(DialogBoxParamA(nullptr, "Options", runtime::MainWindow(), uitest::TestDialogProc, 0), -1);
  EXPECT_EQ(sink.CountProblems(ProblemKind::DialogCreation), 2u);
  EXPECT_TRUE(Proc().messages.empty());
}

TEST_F(DialogTest, EndDialogDuringInitSkipsTheOperator) {
  // The dialog is over before the operator gets its turn, so Enter is never pressed: the result is
  // 7, and not the 1 that OK gives.
  Proc().onInit = [](HWND dialog) { EndDialog(dialog, 7); };
  EXPECT_EQ(Run(uitest::CompiledTemplate(200), {Step::PressEnter()}), 7);
  EXPECT_TRUE(Proc().Of(WM_COMMAND).empty());
  EXPECT_EQ(Proc().Kinds().back(), WM_DESTROY);
}

TEST_F(DialogTest, ResultIsReturnedOnlyAfterTheOperatorsTurn) {
  // EndDialog in the middle of a step: later steps are refused, the result is what EndDialog gave.
  Proc().hook = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wParam) == uitest::kApply) return EndDialog(dialog, 99);
    return 0;
  };
  EXPECT_EQ(Run(uitest::CompiledTemplate(200), {Step::Click(uitest::kApply), Step::PressEnter()}), 99);
  EXPECT_EQ(Proc().CommandIds(), (std::vector<WORD>{uitest::kApply}));
}

TEST_F(DialogTest, AnOperatorThatLeavesTheDialogOpenMeetsTheCloseBox) {
  EXPECT_EQ(Run(uitest::CompiledTemplate(200), {}), 0);
  const auto kinds = Proc().Kinds();
  ASSERT_GE(kinds.size(), 3u);
  // The tail is WM_CLOSE, then the IDCANCEL command it turns into, then WM_DESTROY, which puts the
  // close third from the end.
  EXPECT_EQ(kinds[kinds.size() - 3], WM_CLOSE);
  EXPECT_EQ(Proc().CommandIds(), (std::vector<WORD>{IDCANCEL}));
  EXPECT_TRUE(sink.problems.empty());
}

TEST_F(DialogTest, ADialogThatIgnoresCancelEndsWithMinusOneAndAReport) {
  Proc().endOnCancel = false;
  EXPECT_EQ(Run(uitest::CompiledTemplate(200), {}), -1);
  // A failed creation returns -1 as well; the kind of the report tells the two apart.
  EXPECT_EQ(sink.CountProblems(ProblemKind::DialogNotEnded), 1u);
  EXPECT_EQ(Proc().Kinds().back(), WM_DESTROY);
}

TEST_F(DialogTest, NullOperatorPressesEscape) {
  runtime::ui::SetOperator(nullptr);
  EXPECT_EQ(runtime::ui::RunDialog(uitest::CompiledTemplate(200), runtime::MainWindow(), uitest::TestDialogProc, 0), 0);
  EXPECT_EQ(Proc().CommandIds(), (std::vector<WORD>{IDCANCEL}));
  // Escape gives IDCANCEL directly, while a script that runs out gets there by way of WM_CLOSE.
  EXPECT_TRUE(Proc().Of(WM_CLOSE).empty());
}

// The calls a dialog procedure makes, checked from inside the open dialog.
TEST_F(DialogTest, WindowFunctionsInsideAnOpenDialog) {
  const HWND main = runtime::MainWindow();
  Proc().onInit = [main](HWND dialog) {
    EXPECT_EQ(GetParent(dialog), main);
    const HWND ok = GetDlgItem(dialog, IDOK);
    // A failed ASSERT leaves this lambda only; the dialog still runs and the checks after it are
    // made.
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(GetParent(ok), dialog);
    EXPECT_EQ(GetDlgItem(dialog, 4711), nullptr);
    EXPECT_EQ(GetDlgItem(main, IDOK), nullptr); // an owned dialog is no child of its owner

    EXPECT_TRUE(CheckDlgButton(dialog, uitest::kKeysBox, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, uitest::kKeysBox), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDOK), BST_UNCHECKED); // a push button has no state
    EXPECT_FALSE(CheckDlgButton(dialog, 4711, BST_CHECKED));

    EXPECT_TRUE(IsWindowEnabled(ok));
    EXPECT_FALSE(EnableWindow(ok, FALSE)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(ok));
    EXPECT_TRUE(EnableWindow(ok, TRUE)); // was disabled
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, uitest::kLockedBox))); // WS_DISABLED in the template

    // SetFocus returns the window that had the focus, so clearing it first gives the chain a known
    // start: none, dialog, OK.
    SetFocus(nullptr);
    EXPECT_EQ(SetFocus(dialog), nullptr);
    EXPECT_EQ(SetFocus(ok), dialog);

    // 20 characters into a 16-character buffer: 15 and the zero.
    EXPECT_TRUE(SetDlgItemTextA(dialog, uitest::kNameEdit, "ABCDEFGHIJKLMNOPQRST"));
    char name[16];
    // The fill makes sure that the terminating zero comes from the call and was not there already.
    std::memset(name, '#', sizeof name);
    EXPECT_EQ(GetDlgItemTextA(dialog, uitest::kNameEdit, name, sizeof name), 15u);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNO");
    // Asking for an item that does not exist also empties the buffer, so no text of the call
    // before is left in it.
    EXPECT_EQ(GetDlgItemTextA(dialog, 4711, name, sizeof name), 0u);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, uitest::kNameEdit), WM_GETTEXTLENGTH, 0, 0), 20);

    EXPECT_TRUE(CenterWindow(dialog, GetParent(dialog)));
  };
  runtime::ui::DialogSnapshot shot;
  EXPECT_EQ(Run(uitest::CompiledTemplate(200), {Step::Capture(shot), Step::PressEscape()}), 0);
  // 150 x 160 dialog units are 225 x 260 pixels, centred on the 1280 x 800 main window.
  EXPECT_TRUE(shot.centred);
  // 1280 - 225 is 1055 and halves to 527, rounded down; 800 - 260 is 540 and halves to 270.
  EXPECT_EQ(shot.rect, (runtime::ui::Rect{(1280 - 225) / 2, (800 - 260) / 2, 225, 260}));
  EXPECT_EQ(shot.focusId, IDOK);
  EXPECT_EQ(shot.caption, "Test Options");
  ASSERT_NE(shot.Find(uitest::kKeysBox), nullptr);
  EXPECT_EQ(shot.Find(uitest::kKeysBox)->checked, true);
}

TEST_F(DialogTest, InitAnsweringTrueFocusesTheProposedFirstTabStop) {
  HWND proposed = nullptr, list = nullptr;
  Proc().hook = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG) return 0;
    proposed = reinterpret_cast<HWND>(wParam);
    list = GetDlgItem(dialog, uitest::kCameraList);
    // A nonzero answer to WM_INITDIALOG accepts the control proposed in wParam. In template 200
    // that is the first item with WS_TABSTOP, the list box after the static text and the group
    // box.
    return 1;
  };
  runtime::ui::DialogSnapshot shot;
  Run(uitest::CompiledTemplate(200), {Step::Capture(shot)});
  EXPECT_EQ(proposed, list);
  EXPECT_EQ(shot.focusId, uitest::kCameraList);
}

TEST_F(DialogTest, ListBoxMessages) {
  Proc().onInit = [](HWND dialog) {
    const HWND list = GetDlgItem(dialog, uitest::kCameraList);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Camera01")), 0);
    EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Camera01")), 1); // duplicates stay
    EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Alpha")), 2);    // not sorted
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 3, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    char line[16];
    EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 2, 0), 5);
    // LB_GETTEXT is not told the buffer's size: the caller has to provide the length plus one,
    // here 6 of 16 bytes.
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(line)), 5);
    EXPECT_STREQ(line, "Alpha");
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(line)), LB_ERR);
    // Index -1 clears the selection. It answers LB_ERR even though it works, so only the query
    // after it proves the effect.
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);

    const HWND sorted = GetDlgItem(dialog, uitest::kSortedList);
    for (const char* name : {"delta", "Bravo", "alpha", "Charlie"})
      SendMessageA(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageA(sorted, LB_SETCURSEL, 0, 0); // "alpha"
    // Aaron sorts to index 0 and pushes alpha to 1; the selection follows the line and not the
    // index.
    EXPECT_EQ(SendMessageA(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Aaron")), 0);
    EXPECT_EQ(SendMessageA(sorted, LB_GETCURSEL, 0, 0), 1); // still "alpha"
  };
  std::vector<std::string> sortedLines;
  Run(uitest::CompiledTemplate(200), {Step::Inspect("read the sorted list", [&](runtime::ui::OpenDialog& d) {
        // The lines are copied out during the run, since the list is gone once Run returns.
        sortedLines = d.Lines(uitest::kSortedList).value();
        return runtime::ui::ActionResult(runtime::ui::Done{});
      })});
  // Case is ignored in the order. By byte value Bravo and Charlie would come before alpha.
  EXPECT_EQ(sortedLines, (std::vector<std::string>{"Aaron", "alpha", "Bravo", "Charlie", "delta"}));
}

} // namespace
