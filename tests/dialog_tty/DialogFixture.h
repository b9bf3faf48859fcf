#pragma once
// The in-process tests' dialogs: the module's own templates (104 and 105) run by the runtime
// with a stand-in procedure that sets them up as the module does and logs what it is sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/win32/Windows.h"
#include "runtime/ui/MessageSink.h"
#include "runtime/ui/OpenDialog.h"

namespace dialogtest {

/// A template of the module's resource script.
std::span<const std::uint8_t> ModuleTemplate(std::uint16_t id);

/// One message the procedure got: the message, the words of wParam and the id of the control
/// that lParam names (0 when it names none).
struct Seen {
  UINT message = 0;
  WORD low = 0;
  WORD high = 0;
  int from = 0;
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seen& seen);

/// The camera names the export stand-in lists: more than its list box shows at once.
const std::vector<std::string>& CameraNames();

/// Runs a module template under the main window with a stand-in procedure and an operator that
/// calls act. Export (105): six cameras, the first selected, frames 0 to 288 with "Use camera
/// keys" ticked (so the frame controls are disabled until it is unticked), and the focus on the
/// dialog, as the module leaves them. Import (104): the name field shows "TolvarinCam".
class DialogTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  INT_PTR Run(std::uint16_t id, std::function<void(runtime::ui::OpenDialog&)> act);

  /// What the procedure got after WM_INITDIALOG, up to and including WM_DESTROY.
  std::vector<Seen> seen;
  runtime::ui::RecordingSink sink;
};

} // namespace dialogtest
