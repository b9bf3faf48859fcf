/*
 * Keeps one event list for the process, created on first use, which Record appends to and Take
 * empties and returns.
 */
#include "tests/runtime_module/Probe.h"

#include <utility>

namespace probe {
namespace {
std::vector<Event>& Events() {
  static std::vector<Event> events;
  return events;
}
} // namespace

void Record(const char* module, const char* what, HINSTANCE instance) {
  Events().push_back({module, what, instance});
}

std::vector<Event> Take() { return std::exchange(Events(), {}); }

} // namespace probe
