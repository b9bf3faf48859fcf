#pragma once
// The window classes that dialog templates may name. The predefined classes are always there;
// the host's custom controls ("CustEdit", "SpinnerControl") exist once InitCustomControls ran.
#include <memory>

#include "base/Result.h"
#include "runtime/ui/DialogTemplate.h"
#include "runtime/ui/Window.h"

namespace runtime::ui {

/// The control for a template item, not yet registered, or why there is none (an unregistered
/// or unsupported class).
base::Result<std::unique_ptr<Window>> CreateControl(const DialogItem& item);

/// Whether InitCustomControls has registered the custom classes.
bool CustomControlsRegistered();
/// Removes the custom classes again, as when the host's controls library is reset.
void UnregisterCustomControls();

} // namespace runtime::ui
