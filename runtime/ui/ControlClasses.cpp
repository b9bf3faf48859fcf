/*
 * Turns a dialog template item into a window object of the matching control type. CreateControl
 * first settles the class name, translating a numeric atom through PredefinedClassName;
 * MakeForClass then picks the type by that name, and CreateControl copies the item's remaining
 * properties onto it. A process-wide flag, set by InitCustomControls and cleared by
 * UnregisterCustomControls, decides whether the two custom classes can be made.
 */
#include "runtime/ui/ControlClasses.h"

#include <strings.h>

#include "host/sdk/CustomControls.h"
#include "runtime/ui/Controls.h"
#include "runtime/ui/Spinner.h"

namespace runtime::ui {
namespace {

bool customControls = false;

// Class names compare without regard to case: resource compilers upper-case them.
bool SameClass(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

base::Result<std::unique_ptr<Window>> MakeForClass(const std::string& name, DWORD style) {
  using Made = base::Result<std::unique_ptr<Window>>;
  if (SameClass(name, "Button")) return Made(std::make_unique<Button>(style));
  if (SameClass(name, "Edit")) return Made(std::make_unique<Edit>("Edit", style));
  if (SameClass(name, "Static")) return Made(std::make_unique<Window>("Static", style));
  if (SameClass(name, "ListBox")) return Made(std::make_unique<ListBox>(style));
  // Tested ahead of the custom branches so that a known custom class gets a message naming the
  // missing InitCustomControls call, while an unknown name falls through to the general error.
  const bool custom = SameClass(name, "CustEdit") || SameClass(name, "SpinnerControl");
  if (custom && !customControls)
    return Made::Fail(base::Error{"window class \"" + name + "\" is not registered (InitCustomControls was not called)"});
  if (SameClass(name, "CustEdit")) return Made(std::make_unique<Edit>("CustEdit", style));
  if (SameClass(name, "SpinnerControl")) return Made(std::make_unique<Spinner>(style));
  return Made::Fail(base::Error{"window class \"" + name + "\" is not registered"});
}

} // namespace

base::Result<std::unique_ptr<Window>> CreateControl(const DialogItem& item) {
  std::string name = item.windowClass.name;
  if (item.windowClass.id) {
    const char* predefined = PredefinedClassName(*item.windowClass.id);
    if (predefined == nullptr)
      return base::Result<std::unique_ptr<Window>>::Fail(base::Error{"unknown window class atom " + std::to_string(*item.windowClass.id)});
    name = predefined;
  }
  auto made = MakeForClass(name, item.style);
  if (!made) return made;
  Window& control = *made.value();
  control.id = item.id;
  control.exStyle = item.exStyle;
  control.enabled = (item.style & WS_DISABLED) == 0;
  // An ordinal in the text field is a number, not characters, so the control's text is left as
  // constructed.
  if (!item.text.id) control.text = item.text.name;
  return made;
}

bool CustomControlsRegistered() { return customControls; }
void UnregisterCustomControls() { customControls = false; }

} // namespace runtime::ui

void InitCustomControls(HINSTANCE) { runtime::ui::customControls = true; }
