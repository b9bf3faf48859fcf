/*
 * Checks the resource file parser against the file windres wrote for the test module, first whole,
 * then cut at each possible length, then with single size fields overwritten or bytes appended.
 * The helpers walk the entries by their size fields alone, so the expected results do not come
 * from the parser under test. That walk trusts the sizes, which is why offsets are always taken
 * from undamaged bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "runtime/module/ResourceFile.h"
#include "tests/runtime_module/TestFiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Describe(const runtime::ResourceId& id) {
  return id.isNumber ? std::to_string(id.number) : base::Utf8FromUtf16(id.text);
}

// Reads a little-endian value. The top byte is widened to unsigned first, since shifting an int of
// 128 or more by 24 would not fit in a signed int. Needs four bytes from at onwards.
std::uint32_t U32At(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

// An entry begins with its data size, followed at offset 4 by its header size, and the header size
// counts these two fields as well.
std::size_t EntryEnd(const Bytes& b, std::size_t at) { return at + U32At(b, at + 4) + U32At(b, at); }

/// Entry offsets of an undamaged resource file, found from the sizes alone.
std::vector<std::size_t> EntryOffsets(const Bytes& b) {
  std::vector<std::size_t> offsets;
  // Both size fields must fit, hence the 8. Entries start on multiples of 4: one at 0 with a
  // 32-byte header and 106 bytes of data ends at 138, and (138 + 3) & ~3 puts the next at 140.
  for (std::size_t at = 0; at + 8 <= b.size(); at = (EntryEnd(b, at) + 3) & ~std::size_t{3}) {
    offsets.push_back(at);
  }
  return offsets;
}

class ResourceFile : public ::testing::Test {
protected:
  const Bytes file = testfiles::ReadBytes(TEST_MODULE_RES);
};

TEST_F(ResourceFile, ReadsEveryEntryOfWhatWindresWrites) {
  auto entries = runtime::ParseResourceFile(file);
  ASSERT_TRUE(entries) << entries.error().message;
  // The size expected for the last entry, 16/1, is taken from the result itself, so only its type
  // and name are really checked.
  std::vector<std::string> seen;
  for (const auto& entry : *entries) {
    seen.push_back(Describe(entry.type) + "/" + Describe(entry.name) + " " + std::to_string(entry.data.size()));
  }
  // windres writes the empty entry first, then sorts by type and name.
  EXPECT_EQ(seen, (std::vector<std::string>{"0/0 0", "CUSTOMTYPE/300 11", "5/200 106", "10/NAMED 11", "10/300 8",
                                            "16/1 " + std::to_string(entries->back().data.size())}));
  EXPECT_EQ((*entries)[2].languageId, 0x0409);
  EXPECT_EQ((*entries)[2].memoryFlags, 0x1030);
  EXPECT_EQ(std::string((*entries)[1].data.begin(), (*entries)[1].data.end()), "custom type");
}

TEST_F(ResourceFile, NeverReadsPastATruncatedFile) {
  const auto offsets = EntryOffsets(file);
  const auto fullDialog = runtime::FindResourceData(file, 5, 200);
  ASSERT_FALSE(fullDialog.empty());
  for (std::size_t size = 0; size < file.size(); ++size) {
    const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    // Whole entries followed by nothing but zeros (which read as padding) are a valid file.
    std::size_t lastEntryEnd = 0;
    // Finds the end of the last entry that fits whole in the prefix, or 0 if none does. The first
    // entry's data size is 0, so prefixes of 0 to 4 bytes hold nothing but zeros and count as
    // valid.
    for (std::size_t at : offsets) {
      if (EntryEnd(file, at) <= size) {
        lastEntryEnd = EntryEnd(file, at);
      }
    }
    const bool wholeEntries = std::all_of(prefix.begin() + static_cast<std::ptrdiff_t>(lastEntryEnd), prefix.end(),
                                          [](std::uint8_t b) { return b == 0; });
    EXPECT_EQ(runtime::ParseResourceFile(prefix).ok(), wholeEntries) << "size " << size;
    const auto dialog = runtime::FindResourceData(prefix, 5, 200);
    // A lookup in a cut file may give the complete dialog or nothing, but not a shortened one.
    EXPECT_TRUE(dialog.empty() || Bytes(dialog.begin(), dialog.end()) == Bytes(fullDialog.begin(), fullDialog.end()))
        << "size " << size;
  }
}

struct Damage {
  const char* label;
  int entry;           // index of the entry to damage, -1: none
  // Field 0 is the data size and 4 the header size. Setting entry 3's header size to 20 leaves 8
  // bytes after the sizes (8) and the type (4): room for the four UTF-16 units of "NAME", but not
  // for the "D" or the terminator.
  std::size_t field;   // byte offset within that entry
  std::uint32_t value; // written there
  Bytes appended;      // added at the end of the file
  std::string message; // expected at the start of the failure's text after the offset; "" for success
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.label; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base besides the one from ResourceFile.
class DamagedResourceFile : public ResourceFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedResourceFile, IsRefusedWithTheFault) {
  const Damage& damage = GetParam();
  Bytes bytes = file;
  // Taken before the edit, because a damaged size would lead the walk astray.
  const auto offsets = EntryOffsets(bytes);
  if (damage.entry >= 0) {
    PutU32(bytes, offsets[static_cast<std::size_t>(damage.entry)] + damage.field, damage.value);
  }
  bytes.insert(bytes.end(), damage.appended.begin(), damage.appended.end());
  const auto entries = runtime::ParseResourceFile(bytes);
  if (damage.message.empty()) {
    EXPECT_TRUE(entries) << entries.error().message;
    return;
  }
  ASSERT_FALSE(entries);
  EXPECT_NE(entries.error().message.find(": " + damage.message), std::string::npos) << entries.error().message;
  // The dialog is entry 2, so damage to a later entry must not hide it: FindResourceData still
  // finds what lies before the fault, although parsing the whole file fails.
  if (damage.entry > 2) {
    EXPECT_FALSE(runtime::FindResourceData(bytes, 5, 200).empty()) << "an entry before the damage is lost";
  }
}

// Entry 2 is dialog 200, entry 3 the text-named data NAMED (header: sizes, type 0xFFFF 10, "NAMED").
INSTANTIATE_TEST_SUITE_P(
    ResourceFileFaults, DamagedResourceFile,
    ::testing::Values(
        Damage{"HeaderSizeBeyondTheEnd", 2, 4, 0xFFFFFFF0, {}, "header size 4294967280 exceeds"},
        Damage{"DataSizeBeyondTheEnd", 2, 0, 0xFFFFFFFF, {}, "data size 4294967295 exceeds"},
        Damage{"HeaderWithoutRoomForItsFixedFields", 2, 4, 16, {}, "header size 16 leaves no room"},
        Damage{"HeaderSizeZero", 3, 4, 0, {}, "header size 0"},
        Damage{"NameTextCutByTheHeaderSize", 3, 4, 20, {}, "NAME text has no terminator"},
        Damage{"TypeCutByTheHeaderSize", 3, 4, 9, {}, "TYPE runs past the header"},
        Damage{"TrailingGarbage", -1, 0, 0, {1, 2, 3}, "only 3 bytes left"},
        Damage{"TrailingZeroPadding", -1, 0, 0, Bytes(12, 0), ""}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
