/*
 * Opens the module, reads its version and prints both on one line; a failure of either step is
 * reported through the Console and returns kFailure before that line is printed.
 */
#include <cstdio>

#include "cli/Commands.h"
#include "cli/SceneSetup.h"
#include "runtime/module/VersionInfo.h"

namespace cli {

int RunVersion(const GlobalOptions& global) {
  const Console console(global.quiet);
  auto module = OpenModule(global);
  if (!module) {
    console.Error(module.error().What());
    return kFailure;
  }
  auto version = runtime::ReadModuleVersion(module->Instance());
  if (!version) {
    console.Error("cannot read the version of '" + module->File().string() + "': " + version.error().message);
    return kFailure;
  }
  const std::string* text = version->Find("FileVersion");
  // A missing FileVersion string prints as empty quotes and is not a failure.
  std::printf("tolvarin %s (module %s, file version \"%s\")\n", runtime::FormatVersion(version->fileVersion).c_str(),
              module->File().filename().c_str(), text ? text->c_str() : "");
  return kSuccess;
}

} // namespace cli
