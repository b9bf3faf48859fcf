#pragma once
// Base64 (RFC 4648) for data URIs.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/gltf/FileAccess.h"

namespace gltf {

/// The prefix of the data URIs the writer makes.
inline constexpr char kDataUriPrefix[] = "data:application/octet-stream;base64,";

/// Appends the Base64 text of bytes to out (grown once).
void AppendBase64(std::span<const std::uint8_t> bytes, std::string& out);
/// Appends the Base64 text of the parts one after the other, as of one block, without joining them.
void AppendBase64(std::span<const std::span<const std::uint8_t>> parts, std::string& out);

/// Decodes Base64 text, with its padding or without, into out (replacing what it held). An Error
/// names the first character that is not Base64 and its offset.
Status DecodeBase64(std::string_view text, FileBytes& out);

/// The bytes of a data URI ("data:[<media type>];base64,<data>") into out. An Error for a URI
/// without ";base64," or with bad Base64.
Status DecodeDataUri(std::string_view uri, FileBytes& out);

} // namespace gltf
