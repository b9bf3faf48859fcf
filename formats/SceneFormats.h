#pragma once
// The one table of scene file formats, and the choice of a format for a file.
#include <filesystem>
#include <span>
#include <string>

#include "formats/SceneFormat.h"

namespace formats {

/// Every format the tool knows, in the order messages list them.
std::span<const SceneFormat* const> AllFormats();

/// The format of a file to read: the one whose signature its first bytes (Source::Head) carry,
/// else the one its extension names, or `extension` (".chan") for a source whose name has none to
/// give, such as standard input. An Error, listing the extensions read, when none tells.
base::Result<const SceneFormat*> FormatForReading(const Source& source, std::string_view extension = {});

/// The format that writes a file of out's extension. An Error listing the extensions written.
base::Result<const SceneFormat*> FormatForWriting(const std::filesystem::path& out);

/// ".gltf, .glb, ...": the extensions of the formats that read (or, with writing, write) files.
std::string ExtensionList(bool writing);

} // namespace formats
