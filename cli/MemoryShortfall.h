#pragma once
// The module answers a host that ran out of memory with a plain failure and no message: what the
// tool can say about it.
#include <cstddef>
#include <string>

#include "cli/Console.h"

namespace cli {

/// "1.5 GB", "300 MB": a size as a message gives it.
std::string Size(double bytes);

/// Says that `operation` ("the import") failed without a message from the module, and why as far
/// as the host knows: the key table it could not allocate, or else that the module fails this way
/// when memory runs out; `hint` (what to do) follows when not empty.
void ExplainSilentFailure(const Console& console, const std::string& operation, const std::string& hint = {});

/// What the tool says when memory ran out in its own work (std::bad_alloc reached the top).
inline constexpr const char* kOutOfMemoryText =
    "tolvarin: error: out of memory: the system refused the memory this command needs; free memory, raise the "
    "limit (ulimit -v) or give a smaller input\n";

} // namespace cli
