// The spinner custom control through ISpinnerControl as a module uses it, through an operator
// as a user moves it, and the release of its interfaces.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "host/sdk/CustomControls.h"
#include "runtime/ui/Spinner.h"

namespace {

using runtime::ui::ActionResult;
using runtime::ui::Done;
using runtime::ui::OpenDialog;
using runtime::ui::ProblemKind;
using runtime::ui::Step;
using uitest::Proc;

// Keeps one spinner interface across messages: the onInit callback obtains it and the WM_DESTROY
// hook releases it. Both callbacks go into the shared ProcState, so SetUpSpinner must run before
// Run.
class SpinnerTest : public uitest::UiTest {
protected:
  // Sets the test dialog's spinner up as the export dialog does its frame spinners.
  void SetUpSpinner(int value, int low, int high) {
    // The numbers are captured by value because the callback runs later, inside Run, when
    // SetUpSpinner has already returned.
    Proc().onInit = [this, value, low, high](HWND dialog) {
      spinner = GetISpinner(GetDlgItem(dialog, uitest::kSpinner));
      ASSERT_NE(spinner, nullptr);
      spinner->SetLimits(low, high, 0);
      spinner->SetScale(0.5f);
      spinner->LinkToEdit(GetDlgItem(dialog, uitest::kSpinEdit), EDITTYPE_INT);
      // The value comes last, so that it is held to the new limits and shows in the edit just
      // linked.
      spinner->SetValue(value, 0);
    };
    Proc().hook = [this](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
      // WM_DESTROY is the last chance to release before the spinner is reported as a leak.
      // Clearing the pointer keeps a later message from releasing it twice.
      if (message == WM_DESTROY && spinner != nullptr) {
        ReleaseISpinner(spinner);
        spinner = nullptr;
      }
      return 0;
    };
  }

  // CC_SPINNER_CHANGE carries the spinner's id in the low word of wParam.
  std::vector<WORD> SpinnerChanges() const {
    std::vector<WORD> ids;
    for (const auto& m : Proc().Of(CC_SPINNER_CHANGE)) ids.push_back(LOWORD(m.wParam));
    return ids;
  }

  // Wraps a check that returns nothing into a step that reports Done. A mismatch therefore shows
  // as a test failure and not in failures, and a failed ASSERT leaves only the check while the
  // script goes on.
  static Step Expect(std::function<void(OpenDialog&)> check) {
    return Step::Inspect("check", [check](OpenDialog& d) -> ActionResult {
      check(d);
      return Done{};
    });
  }

  // Null except between WM_INITDIALOG and WM_DESTROY of a dialog prepared by SetUpSpinner.
  ISpinnerControl* spinner = nullptr;
};

TEST_F(SpinnerTest, InterfaceOperationsClampAndShowInTheLinkedEdit) {
  Proc().onInit = [](HWND dialog) {
    EXPECT_EQ(GetISpinner(GetDlgItem(dialog, uitest::kSpinEdit)), nullptr); // not a spinner
    EXPECT_EQ(GetISpinner(nullptr), nullptr);
    ISpinnerControl* s = GetISpinner(GetDlgItem(dialog, uitest::kSpinner));
    ASSERT_NE(s, nullptr);
    const HWND edit = GetDlgItem(dialog, uitest::kSpinEdit);
    char text[32];

    s->SetLimits(0, 100, 0);
    s->LinkToEdit(edit, EDITTYPE_INT);
    // With limits 0 to 100, -5 is raised to 0 and 1000 is cut to 100, while 100 itself is allowed.
    // The linked edit must show the clamped number, not the one passed in.
    const struct {
      int set;
      int expected;
      const char* shown;
    } ints[] = {{42, 42, "42"}, {-5, 0, "0"}, {1000, 100, "100"}, {100, 100, "100"}};
    for (const auto& c : ints) {
      s->SetValue(c.set, 0);
      EXPECT_EQ(s->GetIntValue(), c.expected) << c.set;
      GetDlgItemTextA(dialog, uitest::kSpinEdit, text, sizeof text);
      EXPECT_STREQ(text, c.shown) << c.set;
    }

    // Narrowing the limits leaves the value alone unless asked to clamp it.
    s->SetLimits(10, 20, 0);
    EXPECT_EQ(s->GetIntValue(), 100);
    // The last argument 1 asks for clamping: 20 and 10 become the range 10 to 20, and the old
    // value 100 drops to 20.
    s->SetLimits(20, 10, 1); // reversed limits are swapped
    EXPECT_EQ(s->GetIntValue(), 20);

    s->SetLimits(-1.5f, 2.5f, 0);
    s->LinkToEdit(edit, EDITTYPE_FLOAT);
    s->SetValue(2.25f, 0);
    EXPECT_FLOAT_EQ(s->GetFloatValue(), 2.25f);
    // The integer reading of 2.25 is 2; the stored float is not changed by it.
    EXPECT_EQ(s->GetIntValue(), 2);
    GetDlgItemTextA(dialog, uitest::kSpinEdit, text, sizeof text);
    EXPECT_STREQ(text, "2.25");
    s->SetValue(-9.0f, 0);
    EXPECT_FLOAT_EQ(s->GetFloatValue(), -1.5f);
    GetDlgItemTextA(dialog, uitest::kSpinEdit, text, sizeof text);
    EXPECT_STREQ(text, "-1.5");
    // Released while the dialog is still open, which keeps the sink free of a leak report.
    ReleaseISpinner(s);
  };
  Run(uitest::CompiledTemplate(200), {});
  EXPECT_TRUE(Proc().Of(CC_SPINNER_CHANGE).empty()); // nothing above asked to notify
  EXPECT_TRUE(sink.problems.empty());
}

TEST_F(SpinnerTest, SetValueWithNotifySendsTheChangeWithTheSpinnerId) {
  Proc().onInit = [](HWND dialog) {
    ISpinnerControl* s = GetISpinner(GetDlgItem(dialog, uitest::kSpinner));
    // The second argument asks for a notification, which the procedure hears even though it is
    // still inside WM_INITDIALOG.
    s->SetValue(3, 1);
    ReleaseISpinner(s);
  };
  Run(uitest::CompiledTemplate(200), {});
  EXPECT_EQ(SpinnerChanges(), (std::vector<WORD>{uitest::kSpinner}));
}

TEST_F(SpinnerTest, OperatorMovesTheSpinnerWithinItsLimits) {
  SetUpSpinner(5, 0, 10);
  std::vector<int> seenInProc;
  // Replaces the hook installed by SetUpSpinner, so it has to take over the release at WM_DESTROY
  // too.
  Proc().hook = [this, &seenInProc](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    // Reading through the interface here shows that the new value is in place before the procedure
    // is told.
    if (message == CC_SPINNER_CHANGE) seenInProc.push_back(spinner->GetIntValue());
    if (message == WM_DESTROY) ReleaseISpinner(std::exchange(spinner, nullptr));
    return 0;
  };
  // Within 0 to 10 the moves to 7, 25, -3 and 6.6 give 7, 10, 0 and 7, the last one ending on a
  // whole number. Typing "9" gives 9, and " 40 " is read without its spaces and cut to 10. That
  // makes six changes for six inputs.
  Run(uitest::CompiledTemplate(200),
      {Expect([](OpenDialog& d) {
         const auto state = d.ReadSpinner(uitest::kSpinner);
         ASSERT_TRUE(state);
         EXPECT_EQ(state->minimum, 0);
         EXPECT_EQ(state->maximum, 10);
         EXPECT_EQ(state->value, 5);
         EXPECT_EQ(state->scale, 0.5f);
         EXPECT_EQ(state->editId, uitest::kSpinEdit);
         EXPECT_EQ(d.Text(uitest::kSpinEdit).value(), "5");
       }),
       Step::MoveSpinner(uitest::kSpinner, 7), Step::MoveSpinner(uitest::kSpinner, 25),
       Step::MoveSpinner(uitest::kSpinner, -3), Step::MoveSpinner(uitest::kSpinner, 6.6),
       Expect([](OpenDialog& d) { EXPECT_EQ(d.Text(uitest::kSpinEdit).value(), "7"); }),
       Step::Type(uitest::kSpinEdit, "9"), Step::Type(uitest::kSpinEdit, " 40 "),
       Expect([](OpenDialog& d) { EXPECT_EQ(d.Text(uitest::kSpinEdit).value(), "10"); }),
       Step::PressEnter()});
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(seenInProc, (std::vector<int>{7, 10, 0, 7, 9, 10}));
  EXPECT_EQ(SpinnerChanges(), std::vector<WORD>(6, uitest::kSpinner));
}

TEST_F(SpinnerTest, LinkedEditRefusesWhatIsNotANumber) {
  SetUpSpinner(4, 0, 10);
  Run(uitest::CompiledTemplate(200), {Step::Type(uitest::kSpinEdit, "four")});
  ASSERT_EQ(failures.size(), 1u);
  // The failure names the edit that was typed into, not the spinner linked to it.
  EXPECT_EQ(failures[0].error.controlId, uitest::kSpinEdit);
  EXPECT_TRUE(Proc().Of(CC_SPINNER_CHANGE).empty());
}

TEST_F(SpinnerTest, DisabledSpinnerRefusesTheOperator) {
  SetUpSpinner(4, 0, 10);
  // The earlier callback is kept and run first, so the spinner is fully set up before it is
  // disabled.
  auto init = Proc().onInit;
  Proc().onInit = [init](HWND dialog) {
    init(dialog);
    EnableWindow(GetDlgItem(dialog, uitest::kSpinner), FALSE);
  };
  Run(uitest::CompiledTemplate(200), {Step::MoveSpinner(uitest::kSpinner, 8), Step::PressEnter()});
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].step, 0u);
  EXPECT_EQ(failures[0].error.controlId, uitest::kSpinner);
  EXPECT_EQ(failures[0].error.message, "control 14 (SpinnerControl) is disabled");
  EXPECT_TRUE(Proc().Of(CC_SPINNER_CHANGE).empty());
  EXPECT_EQ(Proc().CommandIds(), (std::vector<WORD>{IDCANCEL})); // the script stopped; the close box ended it
}

TEST_F(SpinnerTest, UnreleasedSpinnerIsReportedAndItsInterfaceStaysSafe) {
  ISpinnerControl* kept = nullptr;
  Proc().onInit = [&kept](HWND dialog) {
    kept = GetISpinner(GetDlgItem(dialog, uitest::kSpinner));
    kept->SetValue(3, 0);
  };
  // Both counters span more than this test, so later checks compare with the values taken here and
  // not with fixed numbers.
  const std::size_t leaksBefore = runtime::ui::SpinnerLeakCount();
  const std::size_t openBefore = runtime::ui::OpenSpinnerInterfaces();
  // No hook is set, so nothing releases the interface before the dialog is destroyed.
  Run(uitest::CompiledTemplate(200), {});
  EXPECT_EQ(runtime::ui::SpinnerLeakCount(), leaksBefore + 1);
  ASSERT_EQ(sink.CountProblems(ProblemKind::SpinnerLeak), 1u);
  EXPECT_NE(sink.problems[0].text.find("spinner 14 of dialog \"Test Options\""), std::string::npos);

  // The window is gone; the interface answers harmlessly until it is released.
  ASSERT_NE(kept, nullptr);
  // Asks for a notification although there is no window left to send it. The value then reads as
  // 0, neither the 3 set earlier nor this 5.
  kept->SetValue(5, 1);
  EXPECT_EQ(kept->GetIntValue(), 0);
  // Being reported as a leak does not close the interface; it counts as open until ReleaseISpinner
  // is called.
  EXPECT_EQ(runtime::ui::OpenSpinnerInterfaces(), openBefore + 1);
  ReleaseISpinner(kept);
  EXPECT_EQ(runtime::ui::OpenSpinnerInterfaces(), openBefore);

  ReleaseISpinner(kept); // twice
  EXPECT_EQ(sink.CountProblems(ProblemKind::SpinnerRelease), 1u);
}

TEST_F(SpinnerTest, ReleasedSpinnersAreNoLeak) {
  // The hook installed here releases at WM_DESTROY, which is early enough not to count as a leak.
  SetUpSpinner(1, 0, 2);
  const std::size_t leaksBefore = runtime::ui::SpinnerLeakCount();
  Run(uitest::CompiledTemplate(200), {Step::PressEscape()});
  EXPECT_EQ(runtime::ui::SpinnerLeakCount(), leaksBefore);
  EXPECT_TRUE(sink.problems.empty());
}

} // namespace
