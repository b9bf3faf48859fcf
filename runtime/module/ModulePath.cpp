/*
 * Derives the default module file from the path of the running executable, which Linux offers as
 * the link /proc/self/exe.
 */
#include "runtime/module/ModulePath.h"

#include <system_error>

namespace runtime {

std::filesystem::path DefaultModulePath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return "Tolvarin.dle";
  }
  const std::filesystem::path beside = executable.parent_path() / "Tolvarin.dle";
  // For /opt/app/bin/tolvarin this is /opt/app/lib/tolvarin/Tolvarin.dle.
  const std::filesystem::path installed = executable.parent_path().parent_path() / "lib" / "tolvarin" / "Tolvarin.dle";
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error)) return installed;
  return beside;
}

} // namespace runtime
