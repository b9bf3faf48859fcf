#include "runtime/module/ModulePath.h"

#include <system_error>

namespace runtime {

std::filesystem::path DefaultModulePath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return "Tolvarin.dle";
  }
  return executable.parent_path() / "Tolvarin.dle";
}

} // namespace runtime
