/*
 * Runs dialogs against a scripted operator and keeps what their procedure heard. Run installs the
 * operator and opens the dialog; TestDialogProc records each message in the one ProcState behind
 * Proc() and calls the test's onInit and hook; afterwards the test reads the messages, the result
 * and failures. SetUp clears that shared state, so callbacks must be set after it and before Run.
 * Templates come from a compiled resource file or are built by MakeDialog and MakeItem.
 */
#include "UiTestSupport.h"

#include <fstream>
#include <iterator>

#include "host/sdk/CustomControls.h"
#include "runtime/module/ResourceFile.h"
#include "runtime/ui/Dialog.h"
#include "runtime/ui/MainWindow.h"

namespace uitest {

std::vector<UINT> ProcState::Kinds() const {
  std::vector<UINT> kinds;
  for (const Message& m : messages) kinds.push_back(m.message);
  return kinds;
}

std::vector<WORD> ProcState::CommandIds() const {
  std::vector<WORD> ids;
  for (const Message& m : Of(WM_COMMAND)) ids.push_back(LOWORD(m.wParam));
  return ids;
}

std::vector<Message> ProcState::Of(UINT message) const {
  std::vector<Message> found;
  for (const Message& m : messages)
    if (m.message == message) found.push_back(m);
  return found;
}

// A dialog procedure is a plain function that cannot capture anything, so the test and
// TestDialogProc meet in this single static object.
ProcState& Proc() {
  static ProcState state;
  return state;
}

INT_PTR TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ProcState& state = Proc();
  // Recorded before any callback runs, so messages of a dialog opened inside the hook come after
  // the one that opened it.
  state.messages.push_back({dialog, message, wParam, lParam});
  if (message == WM_INITDIALOG && state.onInit) state.onInit(dialog);
  if (state.hook) {
    // A nonzero answer from the hook replaces the default handling below; zero falls through to
    // it. WM_INITDIALOG reaches the hook as well, after onInit.
    if (const INT_PTR answer = state.hook(dialog, message, wParam, lParam)) return answer;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK && state.endOnOk) return EndDialog(dialog, 1);
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && state.endOnCancel) return EndDialog(dialog, 0);
  return 0;
}

std::span<const std::uint8_t> CompiledTemplate(std::uint16_t id) {
  // Read once, at the first call, and kept in a static because the returned span does not own its
  // bytes. A file that cannot be opened leaves the vector empty without an error here.
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream file(TEST_DIALOGS_RES, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
  }();
  return runtime::FindResourceData(bytes, 5, id);
}

runtime::ui::DialogTemplate MakeDialog(std::string caption, std::vector<runtime::ui::DialogItem> items) {
  runtime::ui::DialogTemplate dialog;
  // DS_SETFONT announces font data in the template and so belongs with the font set below.
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  dialog.cx = 100;
  dialog.cy = 80;
  dialog.caption = std::move(caption);
  dialog.font = runtime::ui::DialogFont{8, 0, false, 0, "MS Sans Serif"};
  dialog.items = std::move(items);
  return dialog;
}

runtime::ui::DialogItem MakeItem(std::uint16_t atom, int id, std::string text, DWORD style) {
  runtime::ui::DialogItem item;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.cx = 40;
  item.cy = 10;
  item.id = id;
  item.windowClass.id = atom;
  item.text.name = std::move(text);
  return item;
}

runtime::ui::DialogItem MakeItem(std::string className, int id, std::string text, DWORD style) {
  runtime::ui::DialogItem item = MakeItem(std::uint16_t{0}, id, std::move(text), style);
  // The atom overload fills the common fields; clearing the atom then leaves the name as the only
  // class given.
  item.windowClass = {std::nullopt, std::move(className)};
  return item;
}

void UiTest::SetUp() {
  runtime::ui::SetMessageSink(&sink);
  InitCustomControls(nullptr);
  // The static state outlives each test, and its callbacks may refer to locals of a test that has
  // finished.
  Proc() = ProcState{};
}

void UiTest::TearDown() {
  // The sink is a member of the fixture and is destroyed with it, so the global pointer must let
  // go first.
  runtime::ui::SetMessageSink(nullptr);
  runtime::ui::SetOperator(nullptr);
}

INT_PTR UiTest::Run(std::span<const std::uint8_t> bytes, std::vector<runtime::ui::Step> steps, LPARAM param) {
  runtime::ui::ScriptedOperator scripted(std::move(steps));
  // The operator lives on this stack frame. RunDialog returns only after the dialog has ended, and
  // the previous operator is restored before the frame goes away.
  runtime::ui::Operator* previous = runtime::ui::SetOperator(&scripted);
  const INT_PTR result = runtime::ui::RunDialog(bytes, runtime::MainWindow(), TestDialogProc, param);
  runtime::ui::SetOperator(previous);
  // Copied out before the scripted operator is destroyed. Each Run overwrites the failures of the
  // one before.
  failures = scripted.Failures();
  return result;
}

INT_PTR UiTest::Run(const runtime::ui::DialogTemplate& dialog, std::vector<runtime::ui::Step> steps, LPARAM param) {
  // Named so that the bytes stay alive while the other overload, which takes only a span, runs the
  // dialog.
  const std::vector<std::uint8_t> bytes = runtime::ui::WriteDialogTemplate(dialog);
  return Run(bytes, std::move(steps), param);
}

} // namespace uitest
