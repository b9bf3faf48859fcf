#pragma once
// A module opened by the runtime's loader once for the whole test program, as a host keeps it.
#include "runtime/module/Module.h"

namespace testsupport {

/// The module at path, opened at the first call and kept until the program ends; null when it
/// cannot be opened, with the loader's message printed once. A program loads one module: a later
/// call with another path gets null.
runtime::Module* LoadModuleOnce(const char* path);

} // namespace testsupport
