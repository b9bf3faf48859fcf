#pragma once
// What the tool can say when memory ran out: the module answers it with a plain failure and no
// message, and the tool's own work ends with std::bad_alloc.
#include <cstddef>
#include <string>

namespace cli {

/// "1.5 GB", "300 MB": a size as a message gives it.
std::string Size(double bytes);

/// Why memory ran out, as far as the host saw it, for after "failed: ": the key table it could
/// not allocate, or that an allocation failed.
std::string MemoryCause();

/// What the tool says when memory ran out in its own work (std::bad_alloc reached the top).
inline constexpr const char* kOutOfMemoryText =
    "tolvarin: error: out of memory: the system refused the memory this command needs; free memory, raise the "
    "limit (ulimit -v) or give a smaller input\n";

} // namespace cli
