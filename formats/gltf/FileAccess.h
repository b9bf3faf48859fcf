#pragma once
// Reading the files a scene refers to, confined to the scene's folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "base/Signals.h"
#include "formats/Source.h"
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

/// Reads the first `length` bytes of a regular file, and no more whatever the file's size (a
/// buffer declares its length; the rest of its file is not the scene's); fewer when the file is
/// shorter, for the caller to refuse with the lengths.
Result<FileBytes> ReadFilePrefix(const std::filesystem::path& file, std::size_t length);

/// A file's bytes of which only the ranges asked for are read. A regular file is mapped read-only:
/// its bytes are the page cache's own, never copied, and the pages of a range are mapped when it
/// is filled; the rest of the file costs no memory. Where it cannot be mapped, the bytes go into
/// zero pages of a private mapping, which cost no memory until touched. For a .glb whose chunks
/// may hold more than the scene uses (a chunk of an unknown type, a BIN chunk longer than its
/// buffer). A mapped file that another program shortens after a range was filled faults the
/// process when the lost bytes are read; a range filled after it is refused with an Error.
class SparseFileBytes {
public:
  /// Reserves size bytes for source (opened, regular); an Error when the address space has no room.
  static Result<std::shared_ptr<SparseFileBytes>> Reserve(const formats::Source& source, std::size_t size);
  ~SparseFileBytes();
  SparseFileBytes(const SparseFileBytes&) = delete;
  SparseFileBytes& operator=(const SparseFileBytes&) = delete;

  /// Makes the file's bytes [offset, offset + length) readable in place (clipped to the size); an
  /// Error when the file no longer holds them or they cannot be read.
  Status Fill(std::size_t offset, std::size_t length);
  std::span<const std::uint8_t> Bytes() const { return {data, size}; }
  /// Whether the bytes are the file's pages rather than a copy.
  bool Mapped() const { return mapped; }
  /// Takes a mapped file's pages out of the process's memory once what was wanted of them has been
  /// read; the bytes stay readable, mapped again from the page cache when read. Nothing for a copy.
  void ReleasePages() const;

private:
  SparseFileBytes(formats::Source source, std::uint8_t* data, std::size_t size, bool mapped);
  Status FillMapped(std::size_t offset, std::size_t length);

  formats::Source source;
  std::uint8_t* data;
  std::size_t size;
  bool mapped;
  // A file shortened by another program after its pages were mapped makes a touch of them fault:
  // the process then ends with a message naming the file rather than a crash.
  std::optional<base::RegisteredMapping> faultReport;
};

} // namespace gltf
