/*
 * Keeps a spinner's value, limits and linked edit, and hands out interfaces that reach them.
 * GetISpinner creates an interface that holds the window handle and is owned by a table until
 * ReleaseISpinner erases it; its methods look the spinner up again on every call.
 * ReportUnreleasedSpinners marks and counts interfaces left open on a dialog's spinners, and needs
 * those windows still to exist. A check at exit prints how many open ones were never marked.
 */
#include "runtime/ui/Spinner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <unordered_map>

#include "host/sdk/CustomControls.h"
#include "runtime/ui/Controls.h"
#include "runtime/ui/MessageSink.h"
#include "runtime/ui/Win32Extra.h"

namespace runtime::ui {

Spinner::Spinner(DWORD style)
    : Window("SpinnerControl", style), minimum(-std::numeric_limits<float>::max()),
      maximum(std::numeric_limits<float>::max()) {}

void Spinner::SetValue(double fresh, bool notify) {
  // NaN leaves the value alone, but the edit is still rewritten and the parent notified if asked.
  if (!std::isnan(fresh)) {
    fresh = std::clamp(fresh, minimum, maximum);
    // With limits 0 to 2.5, an integer spinner given 2.5 rounds to 3, and the second clamp brings
    // it back to 2.5.
    value = integer ? std::round(fresh) : fresh;
    // Rounding may step past a fractional limit.
    value = std::clamp(value, minimum, maximum);
  }
  ShowInEdit();
  if (notify) Deliver(parent, CC_SPINNER_CHANGE, MakeWParam(static_cast<WORD>(id), 0), reinterpret_cast<LPARAM>(handle));
}

void Spinner::SetLimits(double low, double high, bool limitCurrent, bool integerSpinner) {
  if (std::isnan(low) || std::isnan(high)) return;
  // std::clamp needs low <= high, so reversed limits are put in order: 10 and 0 become 0 to 10.
  if (low > high) std::swap(low, high);
  minimum = low;
  maximum = high;
  integer = integerSpinner;
  // Without limitCurrent, a value outside the new limits stays until the next SetValue.
  if (limitCurrent) value = std::clamp(value, minimum, maximum);
}

void Spinner::LinkToEdit(HWND fresh, int type) {
  // The old edit is let go only if it still points here; another spinner may have claimed it
  // since.
  if (Edit* old = LookUpAs<Edit>(edit); old != nullptr && old->linkedSpinner == handle) old->linkedSpinner = nullptr;
  edit = nullptr;
  editType = type;
  if (Edit* target = LookUpAs<Edit>(fresh)) {
    edit = fresh;
    target->linkedSpinner = handle;
    ShowInEdit();
  }
}

int Spinner::IntValue() const {
  const double rounded = std::round(value);
  // Out-of-range values are caught before the cast, which would be undefined for them: 3e9 gives
  // 2147483647.
  if (rounded <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (rounded >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(rounded);
}

std::string Spinner::Format() const {
  if (editType == EDITTYPE_INT) return std::to_string(IntValue());
  char text[32];
  // Narrowing to float first gives the shortest text for a float: 0.1f shows as 0.1, not
  // 0.10000000149011612. to_chars adds no terminator, so the end pointer sets the length.
  const auto done = std::to_chars(text, text + sizeof text, static_cast<float>(value));
  return std::string(text, done.ptr);
}

void Spinner::ShowInEdit() const {
  if (Window* target = LookUp(edit)) target->text = Format();
}

namespace {

// One handed-out interface. It names its spinner by handle, so it stays safe to call after the
// spinner's window is gone.
class SpinnerInterface final : public ISpinnerControl {
public:
  explicit SpinnerInterface(HWND spinner) : spinner(spinner) {}

  void SetLimits(int min, int max, int limitCurrent) override {
    if (Spinner* target = Target()) target->SetLimits(min, max, limitCurrent != 0, true);
  }
  void SetLimits(float min, float max, int limitCurrent) override {
    if (Spinner* target = Target()) target->SetLimits(min, max, limitCurrent != 0, false);
  }
  void SetScale(float scale) override {
    if (Spinner* target = Target()) target->scale = scale;
  }
  void LinkToEdit(HWND edit, int editType) override {
    if (Spinner* target = Target()) target->LinkToEdit(edit, editType);
  }
  void SetValue(int value, int notify) override {
    if (Spinner* target = Target()) {
      // The overload the caller picks sets the mode, and must do so first because SetValue rounds
      // by it.
      target->integer = true;
      target->SetValue(value, notify != 0);
    }
  }
  void SetValue(float value, int notify) override {
    if (Spinner* target = Target()) {
      target->integer = false;
      target->SetValue(value, notify != 0);
    }
  }
  int GetIntValue() override {
    const Spinner* target = Target();
    return target != nullptr ? target->IntValue() : 0;
  }
  float GetFloatValue() override {
    const Spinner* target = Target();
    return target != nullptr ? static_cast<float>(target->value) : 0.0f;
  }

  const HWND spinner;
  bool leakReported = false;

private:
  Spinner* Target() const { return LookUpAs<Spinner>(spinner); }
};

struct InterfaceTable {
  std::unordered_map<const ISpinnerControl*, std::unique_ptr<SpinnerInterface>> open;
  std::size_t leaks = 0;
};

// Never destroyed, so that the check at exit below can still read it.
InterfaceTable& Table() {
  static InterfaceTable* table = new InterfaceTable;
  return *table;
}

// At process end the sink may already be gone: unreported leaks go to standard error.
struct ExitCheck {
  ~ExitCheck() {
    std::size_t unreported = 0;
    for (const auto& entry : Table().open) unreported += entry.second->leakReported ? 0 : 1;
    if (unreported > 0) std::fprintf(stderr, "runtime: spinner leak: %zu spinner interface(s) still open at exit\n", unreported);
  }
} exitCheck;

} // namespace

std::size_t SpinnerLeakCount() { return Table().leaks; }
std::size_t OpenSpinnerInterfaces() { return Table().open.size(); }

void ReportUnreleasedSpinners(const Window& dialog) {
  InterfaceTable& table = Table();
  for (auto& [key, open] : table.open) {
    const Window* spinner = LookUp(open->spinner);
    if (open->leakReported || spinner == nullptr || spinner->parent != dialog.handle) continue;
    // The interface stays in the table and may still be released; the mark keeps it from being
    // counted again, here or at exit.
    open->leakReported = true;
    ++table.leaks;
    ReportProblem(ProblemKind::SpinnerLeak, "spinner " + std::to_string(spinner->id) + " of dialog \"" + dialog.text +
                                                "\" was not released before the dialog was destroyed");
  }
}

} // namespace runtime::ui

ISpinnerControl* GetISpinner(HWND window) {
  using namespace runtime::ui;
  if (LookUpAs<Spinner>(window) == nullptr) return nullptr;
  auto fresh = std::make_unique<SpinnerInterface>(window);
  // Taken before the move, which leaves fresh empty. Each call adds a separate interface, even for
  // the same spinner, and each needs its own release.
  ISpinnerControl* result = fresh.get();
  Table().open.emplace(result, std::move(fresh));
  return result;
}

void ReleaseISpinner(ISpinnerControl* spinner) {
  using namespace runtime::ui;
  if (spinner == nullptr) return;
  // Only the pointer's value is looked up; nothing is read through it. erase destroys the
  // interface, so the caller's pointer dangles afterwards.
  if (Table().open.erase(spinner) == 0)
    ReportProblem(ProblemKind::SpinnerRelease, "ReleaseISpinner got an interface that is not open (released twice?)");
}
