#pragma once
// The host's way of writing a file whose content is complete in memory: the pieces go through the
// one replacement rule set (base/FileReplacement.h), and a failure becomes an error that names the
// file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "base/FileReplacement.h"
#include "base/Result.h"

namespace base {

/// Writes the pieces, in order, as the new content of out, replacing what is there as
/// FileReplacement does; named temporary files are registered for RemoveTemporariesOnSignals.
/// The error names out and the system's reason ("it is a folder" for a folder); it adds that the
/// file is left empty when a copy in place failed part way.
Status WriteFileAtomically(const std::filesystem::path& out, std::span<const std::span<const std::uint8_t>> pieces,
                           NewFile newFile = NewFile::UnnamedWherePossible);

/// The same for content made while it is written: fill is called once the file is open and writes
/// through file.Write, returning false when a Write failed (it then stops). Nothing is committed
/// unless fill returns true.
Status WriteFileAtomically(const std::filesystem::path& out, const std::function<bool(FileReplacement& file)>& fill,
                           NewFile newFile = NewFile::UnnamedWherePossible);

} // namespace base
