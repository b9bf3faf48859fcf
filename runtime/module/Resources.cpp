/*
 * Joins the handle table and the resource reader; the returned span points into the module's
 * mapping, not into the local `image`.
 */
#include "runtime/module/Resources.h"

#include "runtime/module/ModuleRegistry.h"
#include "runtime/module/ResourceFile.h"

namespace runtime {

std::span<const std::uint8_t> FindModuleResource(HINSTANCE instance, std::uint16_t type, std::uint16_t id) {
  const auto image = FindModuleImage(instance);
  if (!image) {
    return {};
  }
  return FindResourceData(image->resources, type, id);
}

} // namespace runtime
