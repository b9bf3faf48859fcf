#pragma once
// The binary container (.glb): a 12-byte header, a JSON chunk and an optional BIN chunk.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace gltf {

using base::Error;
using base::Result;
using base::Status;

inline constexpr std::uint32_t kGlbMagic = 0x46546C67;     // "glTF"
inline constexpr std::uint32_t kGlbVersion = 2;
inline constexpr std::uint32_t kChunkJson = 0x4E4F534A;    // "JSON"
inline constexpr std::uint32_t kChunkBin = 0x004E4942;     // "BIN\0"

/// The chunks of a .glb, as views into its bytes.
struct GlbChunks {
  std::string_view json;
  std::span<const std::uint8_t> bin;
  bool hasBin = false;
};

/// Splits a .glb after checking the header, the declared length against the bytes there are and
/// every chunk's bounds; chunks of unknown type after the BIN chunk are skipped, as the format
/// asks. The Error names the fault ("truncated .glb: the header declares 4000 bytes, the file has
/// 3000").
Result<GlbChunks> SplitGlb(std::span<const std::uint8_t> bytes);

/// True when the bytes start with the .glb magic.
bool LooksLikeGlb(std::span<const std::uint8_t> bytes);

/// A .glb holding the JSON text made of jsonParts (padded with blanks) and, when the parts are
/// not all empty, a BIN chunk of binParts (padded with zeros), both to 4-byte boundaries, laid out
/// as the pieces to write in order. The caller's bytes are not copied: the pieces view the parts,
/// which must outlive the layout, and the layout's own header and padding bytes (so it is neither
/// copied nor moved). Each BIN part starts at the offset the caller computed with AlignedSize.
class GlbLayout {
public:
  using Parts = std::span<const std::span<const std::uint8_t>>;
  GlbLayout(Parts jsonParts, Parts binParts);
  GlbLayout(const GlbLayout&) = delete;
  GlbLayout& operator=(const GlbLayout&) = delete;

  std::span<const std::span<const std::uint8_t>> Pieces() const { return pieces; }
  /// The whole file's length, as its header declares it.
  std::size_t Size() const { return total; }

  /// The length of a .glb of these parts, to check against the 4 GiB a header can declare.
  static std::size_t SizeOf(Parts jsonParts, Parts binParts);

private:
  std::uint8_t header[20] = {};   // file header and JSON chunk header
  std::uint8_t binHeader[8] = {};
  std::size_t total = 0;
  std::vector<std::span<const std::uint8_t>> pieces;
};

/// n rounded up to a multiple of 4.
constexpr std::size_t AlignedSize(std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); }

} // namespace gltf
