/*
 * Words a size and the cause of a memory failure for error messages, taking the cause from the
 * shortfall that the runtime reports for its key table.
 */
#include "cli/MemoryShortfall.h"

#include <cstdio>

#include "runtime/scene/LargeTable.h"

namespace cli {

std::string Size(double bytes) {
  char text[32];
  if (bytes >= 1e9) {
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
  } else {
    // Units are decimal. Anything below 1 MB is raised to 1, or 400000 bytes would print as "0
    // MB".
    std::snprintf(text, sizeof text, "%.0f MB", bytes / 1e6 < 1.0 ? 1.0 : bytes / 1e6);
  }
  return text;
}

std::string MemoryCause() {
  const std::size_t shortfall = runtime::KeyTableShortfall();
  // This value is the largest a size_t holds, so it must be tested before the > 0 case, which
  // would print it as a real size.
  if (shortfall == static_cast<std::size_t>(-1)) return "the host was asked for a key table larger than memory can hold";
  if (shortfall > 0) {
    return "the host ran out of memory (a key table of " + Size(static_cast<double>(shortfall)) + " could not be had)";
  }
  return "memory ran out (an allocation failed)";
}

} // namespace cli
