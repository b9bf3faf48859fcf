#pragma once
// Writing a file so that it is either whole or not there: a new file beside the target, renamed
// over it once every byte is on disk.
#include <cstdint>
#include <filesystem>
#include <span>

#include "runtime/util/Result.h"

namespace runtime {

/// Writes the pieces, in order, to a new file in out's folder and renames it to out (through a link,
/// to the file it names), keeping the permissions of a file it replaces. On any
/// failure the new file is removed and out is left as it was.
Status WriteFileAtomically(const std::filesystem::path& out, std::span<const std::span<const std::uint8_t>> pieces);

} // namespace runtime
