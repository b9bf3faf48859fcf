#pragma once
// Reading the files a scene refers to, confined to the scene's folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "runtime/scene/LargeTable.h"

namespace gltf {

using base::Error;
using base::Result;
using base::Status;

/// The folder of a scene file and the only place its buffers and images may come from. A URI is
/// percent-decoded, joined to the folder and resolved through symbolic links; the result must be
/// a regular file inside the folder. Absolute paths, URIs with a scheme, "..", "%2F"-spelled
/// escapes and links that lead out are refused. There is no fallback to the current directory.
class SceneFolder {
public:
  /// The folder that holds sceneFile (resolved through symbolic links), or an Error when it does
  /// not exist.
  static Result<SceneFolder> Of(const std::filesystem::path& sceneFile);

  const std::filesystem::path& Path() const { return root; }

  /// The resolved path of the file that `uri` (as written in the JSON, still percent-encoded)
  /// names, or an Error saying why it is refused.
  Result<std::filesystem::path> Resolve(std::string_view uri) const;

  /// As Resolve, for a path that is already decoded.
  Result<std::filesystem::path> ResolveDecoded(const std::string& decoded) const;

private:
  explicit SceneFolder(std::filesystem::path r) : root(std::move(r)) {}

  std::filesystem::path root;
};

/// Decodes the %XX escapes of a URI (RFC 3986: "+" stays "+"); an escape with a bad hex digit
/// is kept as it is written.
std::string PercentDecode(std::string_view uri);

/// The URI of a relative path: every byte but letters, digits and "-._~/!$&'()*,;=@" as %XX, so
/// that PercentDecode gives the path back and no reader takes a part of it for a scheme, a query
/// or a fragment.
std::string PercentEncode(std::string_view path);

/// True for URIs that start with a scheme ("http:", "file:", "C:"): they name no file beside
/// the scene.
bool HasScheme(std::string_view uri);

/// True for "data:" URIs, which hold their bytes inline.
bool IsDataUri(std::string_view uri);

/// A whole file's bytes, or what a data URI held. A scene file of tens of megabytes is read into
/// fresh memory, whose first touch costs a page fault per 4 KiB; the key tables' allocator asks
/// for huge pages.
using FileBytes = std::vector<std::uint8_t, runtime::LargeTableAllocator<std::uint8_t>>;

/// Reads a whole regular file, or an Error naming the file and the reason.
Result<FileBytes> ReadFileBytes(const std::filesystem::path& file);

} // namespace gltf
