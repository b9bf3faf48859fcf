#pragma once
// Why an output file could not be created or written, found out afterwards: the module says only
// that it failed.
#include <filesystem>
#include <string>

namespace cli {

/// Why no file can be created at target: its folder is missing or is no folder, target is a
/// folder, or the system's reason for refusing a new file there.
std::string WhyNotCreated(const std::filesystem::path& target);

/// Why writing target may have stopped: the file size limit, a full disk, or that the system
/// refused a write (the reason is not known afterwards).
std::string WhyNotWritten(const std::filesystem::path& target);

} // namespace cli
