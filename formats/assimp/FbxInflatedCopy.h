#pragma once
// A binary FBX file's compressed arrays inflated once, straight into a copy of the file in which
// they are stored uncompressed, and checked there against their counts. Handed the copy, assimp
// inflates nothing again: its own inflation is single-threaded and about a sixth of its read of a
// long animation, while these arrays are independent and spread over the processors. The copy
// keeps every record, value and byte of the file but the arrays, whose three words then state no
// compression, and the offsets and lengths that move with them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace assimp::fbx {

/// A compressed array whose count the file's budget allows, as the walk of the records found it.
struct CompressedArray {
  std::size_t words = 0;     ///< offset of its count, encoding and compressed length
  std::size_t end = 0;       ///< past its compressed bytes
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;   ///< what the count states, inflated
  bool kept = false;         ///< of a record the walk keeps
  std::string owner;         ///< for a record not kept, how a message names it
  // Set by Inflate:
  std::string damage;        ///< why the data does not inflate to exactly `bytes`, or empty
  std::size_t copied = 0;    ///< offset of its inflated bytes in the copy
};

struct InflatedCopy {
  std::shared_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  /// Whether assimp can be handed the copy for the file: every array inflated to its count, and
  /// every offset and length fits its word.
  bool whole = false;
};

/// Why a compressed array that inflates to `inflated` bytes does not hold its count (more than the
/// count's size: it holds more or is damaged), or empty.
std::string InflationDamage(std::uint64_t count, std::uint64_t expected, std::uint64_t inflated);

/// Inflates arrays (in file order) into a copy of file and sets their damage and place. When they
/// inflate to more than mostCopied bytes, only the kept ones are held (the copy is not whole) and
/// the others measured through a window: geometry of that size would be held twice more (the
/// copy, and assimp's own copy of it) where assimp inflates each array only as it converts it. records:
/// the offset of every record of the file, in file order, each array lying in one record's values;
/// wide: the records' words are 64 bits (version 7500 on), else 32. Nothing is copied without
/// arrays. On a thread of its own for each MiB inflated, up to eight (ChildThreads.h).
InflatedCopy Inflate(std::span<const std::uint8_t> file, std::vector<CompressedArray>& arrays,
                     std::span<const std::size_t> records, bool wide, std::uint64_t mostCopied);

}  // namespace assimp::fbx
