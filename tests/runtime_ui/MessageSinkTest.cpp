// Message boxes and consistency checks reach the current sink.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "host/sdk/Globals.h"
#include "runtime/ui/MainWindow.h"

namespace {

using runtime::ui::AssertRecord;
using runtime::ui::MessageBoxRecord;

// The fixture adds nothing to UiTest; it only gives these tests their own suite name while sharing
// the installed sink.
class MessageSinkTest : public uitest::UiTest {};

TEST_F(MessageSinkTest, BoxesAndAssertsAreRecordedInOrder) {
  EXPECT_EQ(MessageBoxA(runtime::MainWindow(), "No cameras defined in scene!", "VistaPro Script", MB_OK), IDOK);
  // As in Win32, a null caption becomes "Error"; null text is recorded as "". The answer is IDOK
  // even where Cancel is offered.
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OKCANCEL | MB_ICONERROR), IDOK);
  assert1(96, "Tolvarin");
  assert1(213, nullptr);
  // The records hold the caption before the text, the reverse of MessageBoxA's argument order.
  EXPECT_EQ(sink.boxes, (std::vector<MessageBoxRecord>{
                            {runtime::MainWindow(), "VistaPro Script", "No cameras defined in scene!", MB_OK},
                            {nullptr, "Error", "", MB_OKCANCEL | MB_ICONERROR},
                        }));
  EXPECT_EQ(sink.asserts, (std::vector<AssertRecord>{{96, "Tolvarin"}, {213, ""}}));
}

TEST_F(MessageSinkTest, SettingASinkReturnsThePreviousOne) {
  runtime::ui::RecordingSink other;
  EXPECT_EQ(runtime::ui::SetMessageSink(&other), &sink);
  MessageBoxA(nullptr, "to the other", "Caption", MB_OK);
  // Puts the fixture's sink back before the local one goes out of scope, so the global pointer
  // does not outlive it.
  EXPECT_EQ(runtime::ui::SetMessageSink(&sink), &other);
  EXPECT_EQ(other.boxes.size(), 1u);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST(MainWindow, IsOneLastingWindow) {
  const HWND main = runtime::MainWindow();
  ASSERT_NE(main, nullptr);
  // The handle stays the same between calls, so it can be compared with GetParent of a dialog.
  EXPECT_EQ(runtime::MainWindow(), main);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(GetParent(main), nullptr);
}

} // namespace
