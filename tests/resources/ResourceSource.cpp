/*
 * Supplies the resource tests with their sources: lookups by type and number in the compiled
 * script and, when TOLVARIN_MODULE_FILE is defined, in the loaded module.
 */
#include "tests/resources/ResourceSource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "runtime/module/Module.h"
#include "runtime/module/ResourceFile.h"
#include "runtime/module/Resources.h"

namespace restest {

const std::vector<std::uint8_t>& CompiledScript() {
  // Read once and kept until exit, because the spans that FromScript returns point into it. A file
  // that cannot be opened gives an empty vector.
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream in(TOLVARIN_RES_FILE, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

namespace {

std::span<const std::uint8_t> FromScript(std::uint16_t type, std::uint16_t id) {
  return runtime::FindResourceData(CompiledScript(), type, id);
}

#ifdef TOLVARIN_MODULE_FILE
std::span<const std::uint8_t> FromModule(std::uint16_t type, std::uint16_t id) {
  // Loaded once, for the whole test program.
  static const auto module = runtime::Module::Open(TOLVARIN_MODULE_FILE);
  // A failed load is remembered too, so each later lookup reports it again and returns empty.
  if (!module) {
    ADD_FAILURE() << module.error().message;
    return {};
  }
  return runtime::FindModuleResource(module->Instance(), type, id);
}
#endif

} // namespace

std::vector<Source> Sources() {
  std::vector<Source> sources{{"CompiledScript", FromScript}};
#ifdef TOLVARIN_MODULE_FILE
  sources.push_back({"LoadedModule", FromModule});
#endif
  return sources;
}

} // namespace restest
