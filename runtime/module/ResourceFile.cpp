/*
 * Steps through binary resource entries, with the reader's offset as the position kept between
 * calls. Next checks the sizes of an entry before it reads what they cover, takes type and name
 * through ReadId, and moves offset to the next aligned entry. Damage goes through Fail, which ends
 * the walk for good. The two free functions drive the same reader, one to collect entries and one
 * to search.
 */
#include "runtime/module/ResourceFile.h"

#include <algorithm>

#include "runtime/module/ByteReader.h"

namespace runtime {
namespace {

constexpr std::uint16_t NumberMark = 0xFFFF;
// DataVersion, MemoryFlags, LanguageId, Version, Characteristics.
constexpr std::size_t FixedTailSize = 16;

std::string Hex(std::size_t v) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  // Runs at least once so that 0 gives "0x0"; for 0x2c it writes c first and then puts 2 before
  // it.
  do {
    s.insert(s.begin(), digits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return "0x" + s;
}

} // namespace

std::optional<ResourceEntry> ResourceFileReader::Fail(std::string message) {
  error = "resource entry at offset " + Hex(entryStart) + ": " + std::move(message);
  // With offset at the end, a later Next finds nothing left and returns nullopt, and the error
  // stays as set here.
  offset = bytes.size();
  return std::nullopt;
}

// Moves `at` past the identifier on success only. On failure the error is already recorded, so
// Next just returns nullopt.
std::optional<ResourceId> ResourceFileReader::ReadId(std::size_t& at, std::size_t headerEnd, const char* what) {
  if (at + 2 > headerEnd) {
    Fail(std::string(what) + " runs past the header");
    return std::nullopt;
  }
  ResourceId id;
  if (bytes::U16(bytes, at) == NumberMark) {
    if (at + 4 > headerEnd) {
      Fail(std::string(what) + " number runs past the header");
      return std::nullopt;
    }
    id.number = bytes::U16(bytes, at + 2);
    at += 4;
    return id;
  }
  const auto terminator = bytes::FindUtf16Terminator(bytes, at, headerEnd);
  if (!terminator) {
    Fail(std::string(what) + " text has no terminator within the header");
    return std::nullopt;
  }
  id.isNumber = false;
  id.text = bytes.subspan(at, *terminator - at);
  // Skips the two-byte terminator: text at 12 with its terminator at 16 gives 4 bytes and leaves
  // `at` at 18.
  at = *terminator + 2;
  return id;
}

std::optional<ResourceEntry> ResourceFileReader::Next() {
  entryStart = offset;
  const bool headerFits = bytes::Fits(bytes, offset, 8);
  const std::uint32_t dataSize = headerFits ? bytes::U32(bytes, offset) : 0;
  const std::uint32_t headerSize = headerFits ? bytes::U32(bytes, offset + 4) : 0;
  // Fewer than 8 bytes left also lead here, because both sizes then count as 0.
  if (headerSize == 0) {
    // The end, or zero padding after the last entry.
    if (std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end(),
                    [](std::uint8_t b) { return b == 0; })) {
      offset = bytes.size();
      return std::nullopt;
    }
    return headerFits ? Fail("header size 0")
                      : Fail("only " + std::to_string(bytes.size() - offset) + " bytes left, a header needs 8");
  }
  if (!bytes::Fits(bytes, offset, headerSize)) {
    return Fail("header size " + std::to_string(headerSize) + " exceeds the " +
                std::to_string(bytes.size() - offset) + " bytes left");
  }
  // A header size below 8 gets this far, but then `at` starts beyond headerEnd and ReadId fails.
  const std::size_t headerEnd = offset + headerSize;
  std::size_t at = offset + 8;
  ResourceEntry entry;
  auto type = ReadId(at, headerEnd, "TYPE");
  if (!type) {
    return std::nullopt;
  }
  auto name = ReadId(at, headerEnd, "NAME");
  if (!name) {
    return std::nullopt;
  }
  entry.type = *type;
  entry.name = *name;
  // Counted from the entry's start, two numbered identifiers take `at` from 8 to 16, so the header
  // is 32 bytes. A name text that ends at 18 puts the fixed fields at 20.
  at = static_cast<std::size_t>(bytes::AlignUp4(at));
  if (at + FixedTailSize > headerEnd) {
    return Fail("header size " + std::to_string(headerSize) + " leaves no room for its fixed fields");
  }
  entry.dataVersion = bytes::U32(bytes, at);
  entry.memoryFlags = bytes::U16(bytes, at + 4);
  entry.languageId = bytes::U16(bytes, at + 6);
  entry.version = bytes::U32(bytes, at + 8);
  entry.characteristics = bytes::U32(bytes, at + 12);
  if (!bytes::Fits(bytes, headerEnd, dataSize)) {
    return Fail("data size " + std::to_string(dataSize) + " exceeds the " +
                std::to_string(bytes.size() - headerEnd) + " bytes after the header");
  }
  entry.data = bytes.subspan(headerEnd, dataSize);
  // The last entry may lack its padding: data ending at 37 of 37 bytes would give 40. Next
  // subtracts offset from the size and adds it to an iterator, so it must not pass the end.
  offset = static_cast<std::size_t>(std::min<std::uint64_t>(bytes::AlignUp4(headerEnd + dataSize), bytes.size()));
  return entry;
}

base::Result<std::vector<ResourceEntry>> ParseResourceFile(std::span<const std::uint8_t> bytes) {
  ResourceFileReader reader(bytes);
  std::vector<ResourceEntry> entries;
  while (auto entry = reader.Next()) {
    entries.push_back(*entry);
  }
  // Next returns nullopt both at the end and at damage; the error text tells them apart. Entries
  // read before the damage are dropped.
  if (!reader.Error().empty()) {
    return base::Error{reader.Error()};
  }
  return entries;
}

std::span<const std::uint8_t> FindResourceData(std::span<const std::uint8_t> bytes, std::uint16_t type,
                                               std::uint16_t id) {
  ResourceFileReader reader(bytes);
  while (auto entry = reader.Next()) {
    if (entry->type.Is(type) && entry->name.Is(id)) {
      // Returns before later entries are checked. A matching entry without data looks the same as
      // no match.
      return entry->data;
    }
  }
  return {};
}

} // namespace runtime
