#pragma once
// Base64 (RFC 4648, with padding) for data URIs.
#include <cstdint>
#include <span>
#include <string>

namespace gltf {

/// The prefix of the data URIs the writer makes.
inline constexpr char kDataUriPrefix[] = "data:application/octet-stream;base64,";

/// Appends the Base64 text of bytes to out (grown once).
void AppendBase64(std::span<const std::uint8_t> bytes, std::string& out);

} // namespace gltf
