#include "tests/support/ModuleOnce.h"

#include <iostream>
#include <string>

namespace testsupport {

namespace {

struct LoadedOnce {
  std::string path;
  base::Result<runtime::Module> module;
};

} // namespace

runtime::Module* LoadModuleOnce(const char* path) {
  // Made by the static's own initialisation, so that it is destroyed before whatever the loader
  // set up while opening the module.
  static LoadedOnce loaded{path, runtime::Module::Open(path)};
  static bool told = false;
  if (!loaded.module && !told) {
    told = true;
    std::cerr << "cannot load the module: " << loaded.module.error().message << "\n";
  }
  if (loaded.path != path) {
    std::cerr << "a test program loads one module: " << loaded.path << ", not " << path << "\n";
    return nullptr;
  }
  return loaded.module ? &loaded.module.value() : nullptr;
}

} // namespace testsupport
