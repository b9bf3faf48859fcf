#pragma once
#include <cstdint>
#include <span>

#include "host/win32/Windows.h"

namespace runtime {

inline constexpr std::uint16_t RT_DIALOG_TYPE = 5;
inline constexpr std::uint16_t RT_VERSION_TYPE = 16;

/// The bytes of the resource (type, id) of the module loaded as `instance`, as the standard binary
/// resource format stores them; an empty span when the module or the resource is not there. The
/// bytes stay valid while the module is loaded.
std::span<const std::uint8_t> FindModuleResource(HINSTANCE instance, std::uint16_t type, std::uint16_t id);

} // namespace runtime
