#pragma once
// Shared pieces of the window-layer tests: a recording dialog procedure, the compiled test
// templates, templates built in code, and a fixture that installs a sink and an operator.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/win32/Windows.h"
#include "runtime/ui/DialogTemplate.h"
#include "runtime/ui/MessageSink.h"
#include "runtime/ui/ScriptedOperator.h"

namespace uitest {

// Ids of the controls of test dialog 200 (TestDialogs.rc).
inline constexpr int kCameraList = 10;
inline constexpr int kKeysBox = 11;
inline constexpr int kLockedBox = 12;
inline constexpr int kSpinEdit = 13;
inline constexpr int kSpinner = 14;
inline constexpr int kNameEdit = 15;
inline constexpr int kSortedList = 16;
inline constexpr int kApply = 17;

struct Message {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

/// What TestDialogProc saw, and how it answers. Reset by the fixture.
struct ProcState {
  std::vector<Message> messages;
  /// Runs on WM_INITDIALOG after it was recorded.
  std::function<void(HWND)> onInit;
  /// Sees every message after it was recorded; a nonzero answer is the procedure's answer.
  std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> hook;
  /// IDOK ends with 1 and IDCANCEL with 0 unless switched off.
  bool endOnOk = true;
  bool endOnCancel = true;

  std::vector<UINT> Kinds() const;
  /// The low words of the WM_COMMAND wParams, in order.
  std::vector<WORD> CommandIds() const;
  /// The messages of one kind, in order.
  std::vector<Message> Of(UINT message) const;
};

ProcState& Proc();
INT_PTR TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/// A template compiled from TestDialogs.rc.
std::span<const std::uint8_t> CompiledTemplate(std::uint16_t id);

/// A classic template with a caption, a system menu and the 8-point font.
runtime::ui::DialogTemplate MakeDialog(std::string caption, std::vector<runtime::ui::DialogItem> items);
runtime::ui::DialogItem MakeItem(std::uint16_t atom, int id, std::string text, DWORD style);
runtime::ui::DialogItem MakeItem(std::string className, int id, std::string text, DWORD style);

/// Installs a recording sink, registers the custom controls and resets the procedure's state.
class UiTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  /// Runs a dialog under the main window with a scripted operator playing steps.
  INT_PTR Run(std::span<const std::uint8_t> bytes, std::vector<runtime::ui::Step> steps, LPARAM param = 0);
  INT_PTR Run(const runtime::ui::DialogTemplate& dialog, std::vector<runtime::ui::Step> steps, LPARAM param = 0);

  runtime::ui::RecordingSink sink;
  /// The refused steps of the last Run.
  std::vector<runtime::ui::StepFailure> failures;
};

} // namespace uitest
