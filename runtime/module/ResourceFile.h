#pragma once
// The standard binary resource format (.res), as windres writes it and as the module carries it
// in its .rsrc section: a sequence of DWORD-aligned entries, each a header (DataSize, HeaderSize,
// TYPE, NAME, DataVersion, MemoryFlags, LanguageId, Version, Characteristics) and its data. The
// readers check every size against the bytes they are given, so damaged input yields an Error
// or "not found", never a read outside the bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"

namespace runtime {

/// A resource type or name: a number (stored as 0xFFFF and the number) or a UTF-16 text.
struct ResourceId {
  bool isNumber = true;
  std::uint16_t number = 0;
  /// UTF-16LE without the terminator; empty for numbers. Points into the scanned bytes.
  std::span<const std::uint8_t> text;

  bool Is(std::uint16_t n) const { return isNumber && number == n; }
};

/// One entry of a binary resource file. `data` points into the scanned bytes.
struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  std::uint32_t dataVersion = 0;
  std::uint16_t memoryFlags = 0;
  std::uint16_t languageId = 0;
  std::uint32_t version = 0;
  std::uint32_t characteristics = 0;
  std::span<const std::uint8_t> data;
};

/// Walks the entries of a binary resource file without allocating.
class ResourceFileReader {
public:
  explicit ResourceFileReader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

  /// The next entry; nullopt at the end, or at damage, after which Error() says what and where.
  std::optional<ResourceEntry> Next();
  /// Empty unless Next() stopped at damage.
  const std::string& Error() const { return error; }

private:
  std::optional<ResourceEntry> Fail(std::string message);
  std::optional<ResourceId> ReadId(std::size_t& at, std::size_t headerEnd, const char* what);

  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
  std::size_t entryStart = 0;
  std::string error;
};

/// Every entry, or an Error naming the offset and the fault.
base::Result<std::vector<ResourceEntry>> ParseResourceFile(std::span<const std::uint8_t> bytes);

/// The data of the first entry of numbered type and name found before any damage; empty when
/// there is none.
std::span<const std::uint8_t> FindResourceData(std::span<const std::uint8_t> bytes, std::uint16_t type,
                                               std::uint16_t id);

} // namespace runtime
