/*
 * Splits a .glb into views of its chunks, and lays out a new one as a list of byte spans to write
 * in order. Reading settles the header first, then walks the chunks, checking each bound before
 * the bytes behind it are touched. Writing takes its declared lengths from JsonSize and BinSize,
 * while the constructor pushes the pieces separately; the padding rule must stay the same in both,
 * or the header would no longer match the bytes.
 */
#include "formats/gltf/Glb.h"

#include <cstring>

namespace gltf {
namespace {

// Little-endian whatever the host's byte order, and with no alignment demand: 67 6C 54 46 reads as
// 0x46546C67. The caller guarantees four readable bytes. The casts keep the shift by 24 out of a
// signed int's sign bit.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutU32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string Num(std::size_t n) { return std::to_string(n); }

} // namespace

bool LooksLikeGlb(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && ReadU32(bytes.data()) == kGlbMagic;
}

Result<GlbChunks> SplitGlb(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12) {
    return Error{"truncated .glb: " + Num(bytes.size()) + " bytes, the header alone takes 12"};
  }
  if (ReadU32(bytes.data()) != kGlbMagic) {
    return Error{"not a .glb: the file does not start with \"glTF\""};
  }
  const std::uint32_t version = ReadU32(bytes.data() + 4);
  if (version != kGlbVersion) {
    return Error{".glb container version " + Num(version) + " is not supported (only 2)"};
  }
  const std::uint32_t length = ReadU32(bytes.data() + 8);
  if (length > bytes.size()) {
    return Error{"truncated .glb: the header declares " + Num(length) + " bytes, the file has " + Num(bytes.size())};
  }
  // Past this test length equals bytes.size(), so the loop can use it as the bound for every read.
  if (length < bytes.size()) {
    return Error{"damaged .glb: the header declares " + Num(length) + " bytes, the file has " + Num(bytes.size())};
  }
  GlbChunks chunks;
  std::size_t pos = 12;
  int index = 0;
  bool haveJson = false;
  while (pos < length) {
    // pos is below length here, so the unsigned subtraction cannot wrap; passing this test makes
    // length - data below safe from wrapping too.
    if (length - pos < 8) {
      return Error{"truncated .glb: chunk " + std::to_string(index) + " at byte " + Num(pos) + " has no room for its 8-byte header"};
    }
    const std::uint32_t chunkLength = ReadU32(bytes.data() + pos);
    const std::uint32_t chunkType = ReadU32(bytes.data() + pos + 4);
    const std::size_t data = pos + 8;
    // Compared with what is left rather than by adding to data. In a 40-byte file the first
    // chunk's data starts at 20, so it may declare at most 20 bytes.
    if (chunkLength > length - data) {
      return Error{"truncated .glb: chunk " + std::to_string(index) + " declares " + Num(chunkLength) +
                   " bytes, only " + Num(length - data) + " follow it"};
    }
    if (index == 0) {
      if (chunkType != kChunkJson) {
        return Error{"damaged .glb: the first chunk is not the JSON chunk"};
      }
      chunks.json = std::string_view(reinterpret_cast<const char*>(bytes.data() + data), chunkLength);
      haveJson = true;
    } else if (index == 1 && chunkType == kChunkBin) {
      chunks.bin = bytes.subspan(data, chunkLength);
      // Kept apart from bin, since a BIN chunk of length 0 leaves an empty span as well.
      chunks.hasBin = true;
    } else if (chunkType == kChunkJson || chunkType == kChunkBin) {
      // Reached by a JSON chunk after the first and by a BIN chunk anywhere but second, even if no
      // BIN came before. Other types fall through and are skipped.
      return Error{"damaged .glb: chunk " + std::to_string(index) + " repeats a JSON or BIN chunk"};
    }
    // No rounding here: a chunk's declared length has to include its padding.
    pos = data + chunkLength;
    ++index;
  }
  // Only a file that is all header, 12 bytes long, gets here without a JSON chunk.
  if (!haveJson) {
    return Error{"truncated .glb: no JSON chunk"};
  }
  return chunks;
}

namespace {

std::size_t JsonSize(GlbLayout::Parts parts) {
  std::size_t size = 0;
  for (const auto& part : parts) size += part.size();
  return size;
}

// Pads before each part but not after the last, so the caller rounds the result. Parts of 5 and 3
// bytes give 5, then 8 + 3 = 11.
std::size_t BinSize(GlbLayout::Parts parts) {
  std::size_t size = 0;
  for (const auto& part : parts) size = AlignedSize(size) + part.size();
  return size;
}

} // namespace

std::size_t GlbLayout::SizeOf(Parts jsonParts, Parts binParts) {
  const std::size_t bin = AlignedSize(BinSize(binParts));
  // An empty BIN chunk is left out along with its header. With 10 bytes of JSON and BIN parts of 5
  // and 3, the file takes 12 + 8 + 12 + 8 + 12 = 52 bytes.
  return 12 + 8 + AlignedSize(JsonSize(jsonParts)) + (bin > 0 ? 8 + bin : 0);
}

GlbLayout::GlbLayout(Parts jsonParts, Parts binParts) {
  // Static because pieces still points at them after the constructor returns; rounding to 4 adds
  // three bytes at most.
  static constexpr std::uint8_t kBlanks[3] = {' ', ' ', ' '};
  static constexpr std::uint8_t kZeros[3] = {};
  const std::size_t jsonUnpadded = JsonSize(jsonParts);
  const std::size_t jsonSize = AlignedSize(jsonUnpadded);
  const std::size_t binUnpadded = BinSize(binParts);
  const std::size_t binSize = AlignedSize(binUnpadded);
  total = SizeOf(jsonParts, binParts);

  PutU32(header, kGlbMagic);
  PutU32(header + 4, kGlbVersion);
  // The field has 32 bits and the constructor does not check the range; callers compare SizeOf
  // with the limit beforehand.
  PutU32(header + 8, static_cast<std::uint32_t>(total));
  PutU32(header + 12, static_cast<std::uint32_t>(jsonSize));
  PutU32(header + 16, kChunkJson);
  pieces.emplace_back(header);
  pieces.insert(pieces.end(), jsonParts.begin(), jsonParts.end());
  pieces.emplace_back(kBlanks, jsonSize - jsonUnpadded);
  if (binSize == 0) return;
  PutU32(binHeader, static_cast<std::uint32_t>(binSize));
  PutU32(binHeader + 4, kChunkBin);
  pieces.emplace_back(binHeader);
  std::size_t offset = 0;
  for (const auto& part : binParts) {
    // Follows BinSize step by step: for parts of 5 and 3 bytes the gaps are 0 and 3, and the
    // closing piece adds 12 - 11 = 1.
    pieces.emplace_back(kZeros, AlignedSize(offset) - offset);
    pieces.push_back(part);
    offset = AlignedSize(offset) + part.size();
  }
  pieces.emplace_back(kZeros, binSize - binUnpadded);
}

} // namespace gltf
