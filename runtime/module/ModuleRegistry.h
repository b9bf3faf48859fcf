#pragma once
// The process-wide table that maps the instance handles given to modules back to what the
// runtime knows of them. Safe to use from any thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/win32/Windows.h"

namespace runtime {

/// What the runtime keeps of a loaded module.
struct ModuleImage {
  std::string path;
  /// The module's binary resource file, as mapped; empty when it carries none.
  std::span<const std::uint8_t> resources;
};

/// A new instance handle for `image`, unique for the life of the process. The handle is opaque:
/// nothing is ever read through it.
HINSTANCE RegisterModuleImage(ModuleImage image);
/// Forgets `instance`; later lookups of it find nothing.
void UnregisterModuleImage(HINSTANCE instance);
/// The image of a registered instance, or nullopt for any other handle.
std::optional<ModuleImage> FindModuleImage(HINSTANCE instance);

} // namespace runtime
