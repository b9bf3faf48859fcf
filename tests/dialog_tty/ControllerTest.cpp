// Keys and clicks on the module's dialogs, through the controller the terminal operator feeds:
// the dialog procedure must get exactly what a scripted operator's steps give it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "host/sdk/CustomControls.h"
#include "resources/resource.h"
#include "runtime/ui/DialogController.h"
#include "runtime/ui/ScriptedOperator.h"
#include "runtime/ui/Win32Extra.h"

namespace dialogtest {
namespace {

using runtime::ui::DialogController;
using runtime::ui::KeyPress;
using runtime::ui::OpenDialog;
using runtime::ui::Step;
using Kind = KeyPress::Kind;

const KeyPress kTab = KeyPress::Of(Kind::Tab);
const KeyPress kBackTab = KeyPress::Of(Kind::BackTab);
const KeyPress kUp = KeyPress::Of(Kind::Up);
const KeyPress kDown = KeyPress::Of(Kind::Down);
const KeyPress kEnter = KeyPress::Of(Kind::Enter);
const KeyPress kSpace = KeyPress::Char(L' ');

void PressAll(DialogController& controller, const std::vector<KeyPress>& keys) {
  for (const KeyPress& key : keys) controller.Press(key);
}

void Type(DialogController& controller, const std::wstring& text) {
  for (const wchar_t c : text) controller.Press(KeyPress::Char(c));
}

/// The id of the focused control, 0 for none.
int FocusedId(const DialogController& controller) {
  return controller.Focus() < 0 ? 0 : controller.Shot().controls[static_cast<std::size_t>(controller.Focus())].id;
}

/// The client cell in the middle row of a control, at offset columns from its left edge.
std::pair<int, int> CellOf(const DialogController& controller, int id, int offset = 0) {
  for (std::size_t i = 0; i < controller.Shot().controls.size(); ++i) {
    if (controller.Shot().controls[i].id != id) continue;
    const runtime::ui::CellRect& cells = controller.Cells()[i];
    return {cells.row + (cells.rows - 1) / 2, cells.col + offset};
  }
  ADD_FAILURE() << "no control " << id;
  return {0, 0};
}

double SpinnerValue(const OpenDialog& dialog, int id) { return dialog.ReadSpinner(id).value().value; }

class ControllerTest : public DialogTest {
protected:
  /// What the procedure gets when the scripted operator plays steps on dialog id.
  std::vector<Seen> ScriptedLog(std::uint16_t id, std::vector<Step> steps, INT_PTR& result) {
    runtime::ui::ScriptedOperator scripted(std::move(steps));
    result = Run(id, [&scripted](OpenDialog& dialog) { scripted.Operate(dialog); });
    EXPECT_TRUE(scripted.Failures().empty()) << scripted.Failures().front().error.message;
    return seen;
  }
};

// The whole way through the export dialog by keyboard: the procedure's log equals the scripted
// operator's for the same choices, message for message.
TEST_F(ControllerTest, KeysOnTheExportDialogSendWhatScriptedStepsSend) {
  double start = 0, end = 0;
  const INT_PTR byKeys = Run(IDD_EXPORT_OPTIONS, [&](OpenDialog& dialog) {
    DialogController controller(dialog);
    EXPECT_EQ(FocusedId(controller), IDC_CAMERA_LIST); // the first tab stop, as the module focuses the dialog
    PressAll(controller, {kDown, kDown, kTab, kTab, kSpace, kTab, kUp, kUp, kUp, kDown, kTab});
    EXPECT_EQ(FocusedId(controller), IDC_END_EDIT);
    Type(controller, L"250"); // replaces the selected "288"; the spinner gets it on leaving
    controller.Press(kTab);
    start = SpinnerValue(dialog, IDC_START_SPIN);
    end = SpinnerValue(dialog, IDC_END_SPIN);
    controller.Press(kEnter);
    EXPECT_TRUE(controller.Ended());
  });
  const std::vector<Seen> keyLog = seen;
  EXPECT_EQ(byKeys, 1);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 250);

  INT_PTR byScript = 0;
  const std::vector<Seen> scriptLog = ScriptedLog(
      IDD_EXPORT_OPTIONS,
      {Step::SelectLine(IDC_CAMERA_LIST, 1), Step::SelectLine(IDC_CAMERA_LIST, 2), Step::Click(IDC_USE_CAMERA_KEYS),
       Step::MoveSpinner(IDC_START_SPIN, 1), Step::MoveSpinner(IDC_START_SPIN, 2), Step::MoveSpinner(IDC_START_SPIN, 3),
       Step::MoveSpinner(IDC_START_SPIN, 2), Step::Type(IDC_END_EDIT, "250"), Step::PressEnter()},
      byScript);
  EXPECT_EQ(byScript, 1);
  EXPECT_EQ(keyLog, scriptLog);
  EXPECT_EQ(keyLog.back().message, WM_DESTROY);
}

// Typing into the import dialog's name field: the proposed name is selected and goes at the first
// key; every key after that sends EN_CHANGE with the text so far, as Type steps do.
TEST_F(ControllerTest, TypingIntoTheNameFieldSendsAChangePerKey) {
  std::string typed;
  Run(IDD_IMPORT_NAME, [&](OpenDialog& dialog) {
    DialogController controller(dialog);
    ASSERT_EQ(FocusedId(controller), IDC_CAMERA_NAME);
    ASSERT_TRUE(controller.Editing() != nullptr && controller.Editing()->allSelected);
    Type(controller, L"Dolly");
    PressAll(controller, {KeyPress::Of(Kind::Backspace), KeyPress::Of(Kind::Home), KeyPress::Of(Kind::Delete),
                          KeyPress::Of(Kind::End)});
    Type(controller, L"y");
    typed = dialog.Text(IDC_CAMERA_NAME).value();
    controller.Press(kEnter);
  });
  const std::vector<Seen> keyLog = seen;
  EXPECT_EQ(typed, "olly");

  INT_PTR result = 0;
  std::vector<Step> steps;
  for (const char* text : {"D", "Do", "Dol", "Doll", "Dolly", "Doll", "oll", "olly"})
    steps.push_back(Step::Type(IDC_CAMERA_NAME, text));
  steps.push_back(Step::PressEnter());
  EXPECT_EQ(keyLog, ScriptedLog(IDD_IMPORT_NAME, steps, result));
  EXPECT_EQ(result, 1);
}

// Tab and Shift-Tab follow the template's tab stops and skip what is disabled; the module's
// enabling shows in the order at once.
TEST_F(ControllerTest, TabOrderSkipsDisabledControlsAndFollowsTheirEnabling) {
  Run(IDD_EXPORT_OPTIONS, [&](OpenDialog& dialog) {
    DialogController controller(dialog);
    const auto order = [&controller](const KeyPress& key, int count) {
      std::vector<int> ids;
      for (int i = 0; i < count; ++i) {
        controller.Press(key);
        ids.push_back(FocusedId(controller));
      }
      return ids;
    };
    EXPECT_EQ(order(kTab, 6), (std::vector<int>{IDC_FOCAL_LENGTH, IDC_USE_CAMERA_KEYS, IDC_WRITE_VERSION4, IDOK,
                                                IDCANCEL, IDC_CAMERA_LIST}));
    EXPECT_EQ(order(kBackTab, 2), (std::vector<int>{IDCANCEL, IDOK}));
    PressAll(controller, {kBackTab, kBackTab, kSpace}); // unticks "Use camera keys"
    EXPECT_EQ(FocusedId(controller), IDC_USE_CAMERA_KEYS);
    EXPECT_EQ(order(kTab, 3), (std::vector<int>{IDC_START_EDIT, IDC_END_EDIT, IDC_WRITE_VERSION4}));
    controller.Press(KeyPress::Of(Kind::Escape));
  });
  EXPECT_EQ(seen.front(), (Seen{WM_COMMAND, IDC_USE_CAMERA_KEYS, BN_CLICKED, IDC_USE_CAMERA_KEYS}));
  EXPECT_EQ(seen[1], (Seen{WM_COMMAND, IDCANCEL, BN_CLICKED, IDCANCEL}));
}

// Arrows and Page keys move a spinner by its scale within its limits: at a limit it stays and
// still tells the dialog, as a spinner moved to a value beyond its limit does.
TEST_F(ControllerTest, SpinnerKeysClampToTheLimits) {
  Run(IDD_EXPORT_OPTIONS, [&](OpenDialog& dialog) {
    DialogController controller(dialog);
    controller.Press(KeyPress::Char(L'u', true)); // Alt-U: "&Use camera keys"
    ASSERT_FALSE(dialog.Checked(IDC_USE_CAMERA_KEYS).value());
    controller.Press(kTab);
    ASSERT_EQ(FocusedId(controller), IDC_START_EDIT);
    const struct {
      KeyPress key;
      double start;
    } cases[] = {{kDown, 0},
                 {KeyPress::Of(Kind::PageUp), 10},
                 {kUp, 11},
                 {KeyPress::Of(Kind::PageDown), 1},
                 {KeyPress::Of(Kind::PageDown), 0}};
    for (const auto& c : cases) {
      controller.Press(c.key);
      EXPECT_EQ(SpinnerValue(dialog, IDC_START_SPIN), c.start);
      EXPECT_EQ(dialog.Text(IDC_START_EDIT).value(), std::to_string(static_cast<int>(c.start)));
    }
    controller.Press(kTab);
    controller.Press(kUp);
    EXPECT_EQ(SpinnerValue(dialog, IDC_END_SPIN), 288);
    controller.Press(KeyPress::Of(Kind::Escape));
  });
  std::vector<Seen> changes;
  for (const Seen& s : seen)
    if (s.message == CC_SPINNER_CHANGE) changes.push_back(s);
  ASSERT_EQ(changes.size(), 6u);
  EXPECT_EQ(changes.front(), (Seen{CC_SPINNER_CHANGE, IDC_START_SPIN, 0, IDC_START_SPIN}));
  EXPECT_EQ(changes.back(), (Seen{CC_SPINNER_CHANGE, IDC_END_SPIN, 0, IDC_END_SPIN}));
}

// Text that is not a number never reaches the spinner: the field goes back to the spinner's
// value, the person is told, and no message is sent.
TEST_F(ControllerTest, ASpinnerFieldRefusesTextThatIsNotANumber) {
  Run(IDD_EXPORT_OPTIONS, [&](OpenDialog& dialog) {
    DialogController controller(dialog);
    PressAll(controller, {kTab, kTab, kSpace, kTab});
    Type(controller, L"1x");
    EXPECT_EQ(dialog.Text(IDC_START_EDIT).value(), "0"); // the spinner's edit changes on leaving only
    controller.Press(kEnter);
    EXPECT_FALSE(controller.Ended());
    EXPECT_NE(controller.Status().find("not a number"), std::string::npos) << controller.Status();
    EXPECT_EQ(controller.Editing()->text, L"0");
    controller.Press(KeyPress::Of(Kind::Escape));
  });
  for (const Seen& s : seen) EXPECT_NE(s.message, CC_SPINNER_CHANGE) << s;
}

// A list taller than its box scrolls with the selection; the wheel scrolls without selecting; a
// letter selects the next line starting with it, whatever its case; a click selects the line
// under it.
TEST_F(ControllerTest, TheCameraListScrollsWithItsSelection) {
  Run(IDD_EXPORT_OPTIONS, [&](OpenDialog& dialog) {
    DialogController controller(dialog);
    const auto list = static_cast<std::size_t>(controller.Focus());
    ASSERT_EQ(FocusedId(controller), IDC_CAMERA_LIST);
    ASSERT_EQ(controller.Cells()[list].rows, 4);
    EXPECT_TRUE(controller.ListHasBar(list));
    const struct {
      KeyPress key;
      int selection;
      int top;
    } cases[] = {{KeyPress::Of(Kind::End), 5, 2},      {KeyPress::Of(Kind::Home), 0, 0},
                 {KeyPress::Of(Kind::PageDown), 3, 0}, {kDown, 4, 1},
                 {KeyPress::Char(L'C'), 3, 1},         {KeyPress::Char(L'c'), 4, 1},
                 {KeyPress::Of(Kind::PageUp), 1, 1},   {kUp, 0, 0}};
    for (const auto& c : cases) {
      controller.Press(c.key);
      EXPECT_EQ(dialog.Selection(IDC_CAMERA_LIST).value(), c.selection);
      EXPECT_EQ(controller.ListTop(list), c.top);
    }
    const runtime::ui::CellRect cells = controller.Cells()[list];
    controller.Wheel(cells.row, cells.col, 5);
    EXPECT_EQ(controller.ListTop(list), 2);
    EXPECT_EQ(dialog.Selection(IDC_CAMERA_LIST).value(), 0);
    controller.Click(cells.row + 1, cells.col); // the second line shown
    EXPECT_EQ(dialog.Selection(IDC_CAMERA_LIST).value(), 3);
    controller.Click(cells.row + cells.rows - 1, cells.col + cells.cols - 1); // the scroll bar's down arrow
    EXPECT_EQ(controller.ListTop(list), 2);
    controller.Press(KeyPress::Of(Kind::Escape));
  });
}

// Clicks act where they land: on a check box, on a spinner's arrows, on nothing for a disabled
// control, and on the close box, which cancels.
TEST_F(ControllerTest, ClicksActOnTheControlUnderThem) {
  const INT_PTR result = Run(IDD_EXPORT_OPTIONS, [&](OpenDialog& dialog) {
    DialogController controller(dialog);
    const auto [editRow, editCol] = CellOf(controller, IDC_START_EDIT);
    controller.Click(editRow, editCol); // disabled: no focus, no caret
    EXPECT_EQ(FocusedId(controller), IDC_CAMERA_LIST);
    const auto [boxRow, boxCol] = CellOf(controller, IDC_USE_CAMERA_KEYS, 6);
    controller.Click(boxRow, boxCol);
    EXPECT_FALSE(dialog.Checked(IDC_USE_CAMERA_KEYS).value());
    EXPECT_EQ(FocusedId(controller), IDC_USE_CAMERA_KEYS);
    const auto [upRow, upCol] = CellOf(controller, IDC_START_SPIN, 0);
    controller.Click(upRow, upCol);
    controller.Click(upRow, upCol);
    controller.Click(upRow, upCol + 1); // the down arrow
    EXPECT_EQ(SpinnerValue(dialog, IDC_START_SPIN), 1);
    controller.Click(editRow, editCol + 1); // enabled now: the caret goes after the "1"
    ASSERT_EQ(FocusedId(controller), IDC_START_EDIT);
    EXPECT_EQ(controller.Editing()->caret, 1u);
    EXPECT_FALSE(controller.Editing()->allSelected);
    controller.Click(-1, controller.Client().cols - 2);
    EXPECT_TRUE(controller.Ended());
  });
  EXPECT_EQ(result, 0);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[seen.size() - 3], (Seen{WM_CLOSE, 0, 0, 0}));
  EXPECT_EQ(seen[seen.size() - 2], (Seen{WM_COMMAND, IDCANCEL, BN_CLICKED, IDCANCEL}));
}

// Enter presses the focused push button, else the default one; Space presses a focused button.
TEST_F(ControllerTest, EnterPressesTheFocusedButtonOrTheDefaultOne) {
  const struct {
    std::vector<KeyPress> keys;
    INT_PTR result;
  } cases[] = {{{kEnter}, 1},
               {{kBackTab, kEnter}, 0},
               {{kBackTab, kBackTab, kEnter}, 1},
               {{kBackTab, kSpace}, 0},
               {{KeyPress::Of(Kind::Escape)}, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Run(IDD_EXPORT_OPTIONS,
                  [&](OpenDialog& dialog) {
                    DialogController controller(dialog);
                    PressAll(controller, c.keys);
                    EXPECT_TRUE(controller.Ended());
                  }),
              c.result);
  }
}

} // namespace
} // namespace dialogtest
