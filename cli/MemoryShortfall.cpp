/*
 * Words the messages for a failure the module left unexplained, using the key table size the host
 * recorded as out of reach.
 */
#include "cli/MemoryShortfall.h"

#include <cstdio>

#include "runtime/scene/LargeTable.h"

namespace cli {

// Units are decimal, and less than a megabyte is shown as 1 MB, so 300000 bytes do not read as 0
// MB.
std::string Size(double bytes) {
  char text[32];
  if (bytes >= 1e9) {
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
  } else {
    std::snprintf(text, sizeof text, "%.0f MB", bytes / 1e6 < 1.0 ? 1.0 : bytes / 1e6);
  }
  return text;
}

void ExplainSilentFailure(const Console& console, const std::string& operation, const std::string& hint) {
  const std::size_t shortfall = runtime::KeyTableShortfall();
  std::string why = operation + " failed without a message from the module: ";
  // The largest size_t is a marker, not a size, and is tested first because it is also above 0.
  if (shortfall == static_cast<std::size_t>(-1)) {
    why += "the host was asked for a key table larger than memory can hold";
  } else if (shortfall > 0) {
    why += "the host ran out of memory (a key table of " + Size(static_cast<double>(shortfall)) + " could not be had)";
  } else {
    why += "it fails this way when memory runs out";
  }
  console.Explain(hint.empty() ? why : why + "; " + hint);
}

} // namespace cli
