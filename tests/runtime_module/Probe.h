#pragma once
// Records what the test modules' code did, in a library that the test modules and the tests
// share, so that events remain readable after a module is closed.
#include <string>
#include <vector>

#include "host/win32/Windows.h"

namespace probe {

/// One thing a test module did: "attach", "detach", "exporter deleted", "importer deleted".
struct Event {
  std::string module;
  std::string what;
  HINSTANCE instance = nullptr;

  bool operator==(const Event&) const = default;
};

void Record(const char* module, const char* what, HINSTANCE instance);
/// The events since the last call, oldest first.
std::vector<Event> Take();

} // namespace probe
