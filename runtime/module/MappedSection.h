#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "base/Result.h"

namespace runtime {

/// The mapped bytes of the allocated section `name` of the object that dlopen gave as `handle`;
/// an empty span when it has no such section. The section headers come from the object's file,
/// which must still match the loaded image, and the section must lie within a readable loaded
/// segment, so that damaged headers cannot point the caller outside the mapping. The bytes stay
/// valid until the object is closed.
base::Result<std::span<const std::uint8_t>> MappedSection(void* handle, std::string_view name);

} // namespace runtime
