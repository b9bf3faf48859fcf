#include "formats/assimp/FbxInflatedCopy.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "formats/assimp/ChildThreads.h"

namespace assimp::fbx {
namespace {

/// Inflated bytes worth a thread of their own.
constexpr std::uint64_t kBytesForThreads = 1 << 20;
constexpr std::size_t kArrayWords = 12;  // count, encoding, compressed length: 32 bits each

void Put32(std::uint8_t* at, std::uint64_t v) {
  const auto w = static_cast<std::uint32_t>(v);
  std::memcpy(at, &w, 4);
}

std::uint64_t Get(std::span<const std::uint8_t> file, std::size_t at, bool wide) {
  if (wide) {
    std::uint64_t v = 0;
    std::memcpy(&v, file.data() + at, 8);
    return v;
  }
  std::uint32_t v = 0;
  std::memcpy(&v, file.data() + at, 4);
  return v;
}

void Put(std::uint8_t* at, std::uint64_t v, bool wide) {
  if (wide) std::memcpy(at, &v, 8);
  else Put32(at, v);
}

/// The arrays' growth: before[i] is how far the copy has moved the bytes between array i-1 and
/// array i (an array may inflate to fewer bytes than it compresses to).
std::vector<std::int64_t> Growth(const std::vector<CompressedArray>& arrays) {
  std::vector<std::int64_t> before(arrays.size() + 1, 0);
  for (std::size_t i = 0; i < arrays.size(); ++i) {
    const auto compressed = static_cast<std::int64_t>(arrays[i].end - arrays[i].words - kArrayWords);
    before[i + 1] = before[i] + static_cast<std::int64_t>(arrays[i].bytes) - compressed;
  }
  return before;
}

/// Copies the bytes before array i from the file, then its words (stating no compression) and its
/// data inflated.
void CopyArray(std::span<const std::uint8_t> file, std::vector<CompressedArray>& arrays,
               const std::vector<std::int64_t>& before, std::uint8_t* out, std::size_t i) {
  CompressedArray& a = arrays[i];
  const std::size_t from = i == 0 ? 0 : arrays[i - 1].end;
  std::uint8_t* at = out + static_cast<std::int64_t>(from) + before[i];
  std::memcpy(at, file.data() + from, a.words + 4 - from);  // up to its encoding
  at += a.words + 4 - from;
  Put32(at, 0);
  Put32(at + 4, a.bytes);
  a.copied = static_cast<std::size_t>(static_cast<std::int64_t>(a.words + kArrayWords) + before[i]);
  uLongf size = static_cast<uLongf>(a.bytes);
  const int status = uncompress(reinterpret_cast<Bytef*>(out + a.copied), &size, file.data() + a.words + kArrayWords,
                                static_cast<uLong>(a.end - a.words - kArrayWords));
  a.damage = InflationDamage(a.count, a.bytes, status == Z_OK ? size : a.bytes + 1);
}

/// The bytes `data` inflates to, counted through a small window and given up past `limit`.
std::uint64_t InflatedSize(const std::uint8_t* data, std::size_t size, std::uint64_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 0;
  std::array<unsigned char, 1 << 16> window;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  std::uint64_t total = 0;
  int status = Z_OK;
  while (status == Z_OK && total <= limit) {
    z.next_out = window.data();
    z.avail_out = static_cast<uInt>(window.size());
    status = inflate(&z, Z_NO_FLUSH);
    total += window.size() - z.avail_out;
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short
  }
  inflateEnd(&z);
  return status == Z_STREAM_END ? total : limit + 1;
}

/// Without a copy: a kept array inflated into its place (a.copied), another only measured.
void HoldOrMeasure(std::span<const std::uint8_t> file, CompressedArray& a, std::uint8_t* out) {
  const std::uint8_t* data = file.data() + a.words + kArrayWords;
  const std::size_t size = a.end - a.words - kArrayWords;
  std::uint64_t inflated = 0;
  if (a.kept) {
    uLongf got = static_cast<uLongf>(a.bytes);
    inflated = uncompress(out + a.copied, &got, data, static_cast<uLong>(size)) == Z_OK ? got : a.bytes + 1;
  } else {
    inflated = InflatedSize(data, size, a.bytes);
  }
  a.damage = InflationDamage(a.count, a.bytes, inflated);
}

/// Moves every record's end offset and values' length by the arrays before and inside them.
void MoveOffsets(std::span<const std::uint8_t> file, const std::vector<CompressedArray>& arrays,
                 const std::vector<std::int64_t>& before, std::span<const std::size_t> records, bool wide,
                 std::uint8_t* out) {
  // The growth of the arrays that end at or before x.
  const auto grown = [&](std::uint64_t x) {
    const auto after = std::upper_bound(arrays.begin(), arrays.end(), x,
                                        [](std::uint64_t at, const CompressedArray& a) { return at < a.end; });
    return before[static_cast<std::size_t>(after - arrays.begin())];
  };
  const std::size_t word = wide ? 8 : 4;
  for (const std::size_t record : records) {
    const std::uint64_t end = Get(file, record, wide), valueBytes = Get(file, record + 2 * word, wide);
    const std::uint64_t values = record + 3 * word + 1 + file[record + 3 * word];
    std::uint8_t* at = out + static_cast<std::int64_t>(record) + grown(record);
    Put(at, static_cast<std::uint64_t>(static_cast<std::int64_t>(end) + grown(end)), wide);
    Put(at + 2 * word, static_cast<std::uint64_t>(static_cast<std::int64_t>(valueBytes) + grown(values + valueBytes) - grown(values)), wide);
  }
}

}  // namespace

std::string InflationDamage(std::uint64_t count, std::uint64_t expected, std::uint64_t inflated) {
  if (inflated == expected) return {};
  return "states " + std::to_string(count) + " values (" + std::to_string(expected) + " bytes) but its compressed data " +
         (inflated > expected ? std::string("holds more or is damaged") : "inflates to " + std::to_string(inflated) + " bytes");
}

InflatedCopy Inflate(std::span<const std::uint8_t> file, std::vector<CompressedArray>& arrays,
                     std::span<const std::size_t> records, bool wide, std::uint64_t mostCopied) {
  InflatedCopy copy;
  if (arrays.empty()) return copy;
  std::uint64_t bytes = 0;
  for (const CompressedArray& a : arrays) bytes += a.bytes;
  const bool copying = bytes <= mostCopied;
  const std::vector<std::int64_t> before = copying ? Growth(arrays) : std::vector<std::int64_t>{};
  if (copying) {
    copy.size = static_cast<std::size_t>(static_cast<std::int64_t>(file.size()) + before.back());
  } else {
    for (CompressedArray& a : arrays) {
      if (!a.kept) continue;
      a.copied = copy.size;
      copy.size += static_cast<std::size_t>(a.bytes);
    }
  }
  copy.bytes = std::make_shared_for_overwrite<std::uint8_t[]>(copy.size);
  std::uint8_t* out = copy.bytes.get();

  // The arrays are independent of each other: a long animation's curves inflate side by side.
  OnThreads(arrays.size(), ThreadsFor(bytes, kBytesForThreads), [&](std::size_t i) {
    if (copying) CopyArray(file, arrays, before, out, i);
    else HoldOrMeasure(file, arrays[i], out);
  });
  if (!copying) return copy;
  const std::size_t tail = arrays.back().end;
  std::memcpy(out + static_cast<std::int64_t>(tail) + before.back(), file.data() + tail, file.size() - tail);

  const std::uint64_t most = wide ? std::numeric_limits<std::uint64_t>::max() : std::numeric_limits<std::uint32_t>::max();
  copy.whole = copy.size <= most && std::all_of(arrays.begin(), arrays.end(), [](const CompressedArray& a) {
                 return a.damage.empty() && a.bytes <= std::numeric_limits<std::uint32_t>::max();
               });
  if (copy.whole) MoveOffsets(file, arrays, before, records, wide, out);
  return copy;
}

}  // namespace assimp::fbx
