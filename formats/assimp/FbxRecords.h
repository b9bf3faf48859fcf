#pragma once
// The records of an FBX file (binary of both header widths, or ASCII) as a tree, for the facts
// the tool reads itself. The bytes are untrusted: every offset is checked against the buffer, the
// nesting is bounded, and only the records a caller keeps are held (their values point into the
// file's bytes, which must outlive the tree). Every array of the file, kept or not, is checked
// against its own count: a binary array whose bytes do not hold its count, a compressed one that
// inflates to another size (all of them inflated once after the walk, on several threads when they
// are large, into the copy of the file assimp reads), an ASCII one with another number of values.
// assimp would otherwise read such an array short or allocate what its count claims.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace assimp::fbx {

/// One value of a record.
struct Value {
  enum Kind { Integer, Real, Text, Array } kind = Integer;
  long long integer = 0;
  double real = 0.0;
  std::string_view text;  ///< Text: the string as the file has it (binary names hold "\0\1")

  // Array: `count` elements of `element` ('d', 'f', 'l', 'i', 'b'; 'a' for ASCII text) in `data`.
  char element = 0;
  std::uint64_t count = 0;
  std::string_view data;
  bool compressed = false;
  /// A sound compressed array of a kept record, inflated once after the walk (`count` elements,
  /// in the file's inflated copy, which copies of the value share); null otherwise.
  std::shared_ptr<const char[]> inflated;
  /// Why the array's data does not hold its count; empty for a sound array.
  std::string damage;

  /// A number of either kind (nothing for text and arrays).
  std::optional<double> Number() const;
};

struct Record {
  std::string_view name;
  std::vector<Value> values;
  std::vector<Record> children;

  /// The first child of that name, or null.
  const Record* Child(std::string_view childName) const;
};

/// Whether to hold a record and its values, given the names of its ancestors and its own (the
/// last of path). Records not held are still walked (their arrays checked); their children are
/// offered too.
using Keep = std::function<bool(std::span<const std::string_view> path)>;

struct Document {
  bool binary = false;
  std::vector<Record> top;  ///< the kept records without kept ancestors, in file order
  /// The first damaged array of a record that is not kept ("Objects > Geometry > Vertices: ..."),
  /// or empty. Kept arrays carry their own Value::damage.
  std::string damage;
  /// A binary file as assimp is to read it: the same records with every compressed array stored
  /// inflated (each checked against its count on the way), so that assimp inflates none again.
  /// Empty where assimp reads the file as it is: ASCII, no compressed arrays, a damaged array, or
  /// records laid out otherwise than writers lay them out (assimp might read such bytes otherwise).
  std::span<const std::uint8_t> inflated;
  std::shared_ptr<const std::uint8_t[]> inflatedOwner;
};

/// Whether the bytes start as binary FBX does.
bool IsBinary(std::span<const std::uint8_t> file);

/// The records of the file. An Error only when the file nests records beyond what any writer
/// does (64 levels); a file cut short yields the records that fit.
/// Compressed arrays that inflate to more than mostCopied bytes are not copied for assimp (the
/// kept ones are held, the others measured).
base::Result<Document> ReadRecords(std::span<const std::uint8_t> file, const Keep& keep,
                                   std::uint64_t mostCopied = std::uint64_t{256} << 20);

/// A sound array's elements as numbers (inflated when compressed). An Error when the array is
/// damaged or an element is not a number.
base::Result<std::vector<double>> Numbers(const Value& array);
/// The same as whole numbers, for FBX times (which do not fit a double's 53 bits in long files).
base::Result<std::vector<long long>> Integers(const Value& array);

/// Where an array's elements, read as Integers reads them, first fall: element `index` is smaller
/// than the one before it.
struct Decrease {
  std::size_t index = 0;
  long long before = 0, at = 0;
};
/// What Integers finds of an array without holding its elements: its Error, or the first fall.
base::Result<std::optional<Decrease>> FirstDecrease(const Value& array);
/// What Numbers finds of an array without holding its elements: its Error.
base::Status CheckNumbers(const Value& array);

/// An object's name without its class: binary "Cam\0\1Model" and ASCII "Model::Cam" are "Cam".
std::string_view ObjectName(std::string_view raw, bool binary);

}  // namespace assimp::fbx
