/*
 * Decodes a version resource, a tree of nested blocks that share one header layout. ReadBlock
 * checks a single block against the end of its parent and works out where its value and children
 * lie; ForEachChild repeats that over siblings. ParseVersionResource takes the numbers from the
 * root's value and then descends three levels to the texts. The first Error at any level ends the
 * parse, and nothing read so far is returned.
 */
#include "runtime/module/VersionInfo.h"

#include <algorithm>
#include <optional>

#include "base/Utf16.h"
#include "runtime/module/ByteReader.h"
#include "runtime/module/Resources.h"

namespace runtime {
namespace {

constexpr std::uint32_t FixedInfoSignature = 0xFEEF04BD;
// ReadFixedInfo reads no further than byte 44 of the value, so one check against this size covers
// its reads.
constexpr std::size_t FixedInfoSize = 52;
constexpr std::uint16_t TextValue = 1;
// wLength, wValueLength, wType.
constexpr std::size_t BlockHeaderSize = 6;

/// One node of the version tree: a key, a value and child blocks, all within `bytes`.
struct Block {
  std::string key;
  std::uint16_t type = 0;
  std::span<const std::uint8_t> value;
  // Aligned start of the first child. It can lie at or past `end`, which means that the block has
  // no children.
  std::size_t childrenBegin = 0;
  std::size_t end = 0;
};

/// Reads the block at `at` that must end by `limit`. Offsets are relative to the resource data,
/// which is DWORD-aligned, so that the format's padding rules hold for them.
base::Result<Block> ReadBlock(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t limit) {
  auto fail = [&](const std::string& what) {
    return base::Error{"version resource: block at offset " + std::to_string(at) + ": " + what};
  };
  if (at + BlockHeaderSize > limit) {
    return fail("header runs past its parent");
  }
  const std::uint16_t length = bytes::U16(bytes, at);
  const std::uint16_t valueLength = bytes::U16(bytes, at + 2);
  Block block;
  block.type = bytes::U16(bytes, at + 4);
  // The lower bound also keeps ForEachChild moving: a block of length 0 would otherwise be read
  // again and again.
  if (length < BlockHeaderSize || at + length > limit) {
    return fail("length " + std::to_string(length) + " does not fit its parent");
  }
  block.end = at + length;
  const auto keyEnd = bytes::FindUtf16Terminator(bytes, at + BlockHeaderSize, block.end);
  if (!keyEnd) {
    return fail("key has no terminator");
  }
  const std::size_t keyBegin = at + BlockHeaderSize;
  block.key = base::Utf8FromUtf16(bytes.subspan(keyBegin, *keyEnd - keyBegin));
  // For a root at 0 with the key VS_VERSION_INFO, the key takes bytes 6 to 35 and its terminator
  // 36 and 37, so the value starts at 40. With 52 bytes of value the children start at 92.
  const std::size_t valueBegin = static_cast<std::size_t>(bytes::AlignUp4(*keyEnd + 2));
  // A text value's length counts UTF-16 units, a binary value's counts bytes.
  const std::size_t valueSize = block.type == TextValue ? std::size_t{valueLength} * 2 : valueLength;
  // A text of 8 bytes whose length is given as 8 yields a valueSize of 16 and overruns the block,
  // so it is cut at block.end. An empty text can also come here, when alignment moves valueBegin
  // past the end; the std::min below then gives an empty span.
  if (valueBegin + valueSize > block.end) {
    if (block.type != TextValue) {
      return fail("value of " + std::to_string(valueSize) + " bytes does not fit");
    }
    // Some compilers count text values in bytes; what fits is kept, up to the block's end.
    block.value = bytes.subspan(std::min(valueBegin, block.end), block.end - std::min(valueBegin, block.end));
  } else {
    block.value = bytes.subspan(valueBegin, valueSize);
  }
  block.childrenBegin = static_cast<std::size_t>(bytes::AlignUp4(valueBegin + block.value.size()));
  return block;
}

/// Calls visit(child) for every child of `parent`; stops at the first Error.
template <class Visit>
std::optional<base::Error> ForEachChild(std::span<const std::uint8_t> bytes, const Block& parent, Visit visit) {
  for (std::size_t at = parent.childrenBegin; at < parent.end;) {
    auto child = ReadBlock(bytes, at, parent.end);
    if (!child) {
      return base::Error{child.error().message};
    }
    if (auto failure = visit(*child)) {
      return failure;
    }
    // Siblings start on DWORD boundaries, but a block's length need not include the padding: a
    // child ending at 130 is followed by one at 132.
    at = static_cast<std::size_t>(bytes::AlignUp4(child->end));
  }
  return std::nullopt;
}

// Stops at the first zero unit, since the value may include its terminator and whatever follows it
// up to the block's end. An odd last byte is dropped.
std::string TextOf(std::span<const std::uint8_t> value) {
  std::size_t units = value.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    if (bytes::U16(value, 2 * i) == 0) {
      units = i;
      break;
    }
  }
  return base::Utf8FromUtf16(value.first(units * 2));
}

std::optional<base::Error> ReadFixedInfo(std::span<const std::uint8_t> value, VersionInfo& info) {
  if (value.size() < FixedInfoSize || bytes::U32(value, 0) != FixedInfoSignature) {
    return base::Error{"version resource: VS_VERSION_INFO holds no fixed file information"};
  }
  // Each version is two DWORDs, the more significant one first, and each DWORD holds two numbers,
  // high half first: 0x00030000 and 0x0000000A give 3, 0, 0, 10.
  auto numbers = [&](std::size_t at) {
    return VersionNumbers{static_cast<std::uint16_t>(bytes::U32(value, at) >> 16),
                          static_cast<std::uint16_t>(bytes::U32(value, at)),
                          static_cast<std::uint16_t>(bytes::U32(value, at + 4) >> 16),
                          static_cast<std::uint16_t>(bytes::U32(value, at + 4))};
  };
  info.fileVersion = numbers(8);
  info.productVersion = numbers(16);
  info.fileFlagsMask = bytes::U32(value, 24);
  info.fileFlags = bytes::U32(value, 28);
  info.fileOs = bytes::U32(value, 32);
  info.fileType = bytes::U32(value, 36);
  info.fileSubtype = bytes::U32(value, 40);
  return std::nullopt;
}

} // namespace

// The match is exact, including case. The pointer leads into `texts` and is valid only while that
// vector is unchanged.
const std::string* VersionInfo::Find(std::string_view key) const {
  for (const Text& text : texts) {
    if (text.key == key) {
      return &text.value;
    }
  }
  return nullptr;
}

std::string FormatVersion(const VersionNumbers& version) {
  return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]) +
         "." + std::to_string(version[3]);
}

base::Result<VersionInfo> ParseVersionResource(std::span<const std::uint8_t> data) {
  auto root = ReadBlock(data, 0, data.size());
  if (!root) {
    return base::Error{root.error().message};
  }
  if (root->key != "VS_VERSION_INFO") {
    return base::Error{"version resource: root block is '" + root->key + "', not VS_VERSION_INFO"};
  }
  VersionInfo info;
  if (auto failure = ReadFixedInfo(root->value, info)) {
    return *failure;
  }
  auto failure = ForEachChild(data, *root, [&](const Block& child) -> std::optional<base::Error> {
    // Other children of the root are skipped without a look inside; only their own header, key and
    // value size have been checked.
    if (child.key != "StringFileInfo") {
      return std::nullopt;
    }
    return ForEachChild(data, child, [&](const Block& table) {
      return ForEachChild(data, table, [&](const Block& text) -> std::optional<base::Error> {
        // The same key may occur in several tables. All are kept in file order, so Find gives the
        // one from the earliest table.
        info.texts.push_back({table.key, text.key, TextOf(text.value)});
        return std::nullopt;
      });
    });
  });
  if (failure) {
    return *failure;
  }
  return info;
}

// The result holds copies of the texts, so it may outlive the module.
base::Result<VersionInfo> ReadModuleVersion(HINSTANCE instance) {
  const auto data = FindModuleResource(instance, RT_VERSION_TYPE, 1);
  if (data.empty()) {
    return base::Error{"the module has no version resource"};
  }
  return ParseVersionResource(data);
}

} // namespace runtime
