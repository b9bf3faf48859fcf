#include "plugin/ScriptRanges.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "script/ScriptDataLine.h"
#include "script/ScriptPieces.h"

namespace {

struct Range {
  const char* begin = nullptr;
  const char* end = nullptr;
  /// The meaningful pieces (data lines) in the range, and in the ranges before it.
  std::int64_t lines = 0;
  std::int64_t linesBefore = 0;
  /// Index in the range of its first line of fewer than six fields; -1 for none.
  std::int64_t firstBad = -1;
};

/// Where the range that starts at begin ends: just after the first line feed at or after
/// begin + rangeBytes - 1, or at end.
const char* RangeEnd(const char* begin, const char* end, std::size_t rangeBytes) {
  if (static_cast<std::size_t>(end - begin) <= rangeBytes) return end;
  const char* last = begin + rangeBytes - 1;
  const void* feed = std::memchr(last, '\n', static_cast<std::size_t>(end - last));
  return feed == nullptr ? end : static_cast<const char*>(feed) + 1;
}

void CountLines(void* context, int index) {
  Range& range = static_cast<Range*>(context)[index];
  ScriptTextPieces pieces(range.begin, range.end);
  const char* piece = nullptr;
  std::size_t length = 0;
  std::int64_t lines = 0;
  while (pieces.Next(piece, length)) ++lines;
  range.lines = lines;
}

struct ParseJob {
  Range* ranges;
  /// Where the record of line 1 goes.
  CameraKeyRecord* records;
};

void ParseLines(void* context, int index) {
  const ParseJob& job = *static_cast<ParseJob*>(context);
  Range& range = job.ranges[index];
  ScriptTextPieces pieces(range.begin, range.end);
  CameraKeyRecord* out = job.records + range.linesBefore;
  char text[kScriptLineSize];
  double values[kScriptDataFieldCount];
  const char* piece = nullptr;
  std::size_t length = 0;
  for (std::int64_t i = 0; i < range.lines && pieces.Next(piece, length); ++i) {
    CopyScriptPiece(piece, length, text);
    if (ParseScriptDataLine(text, values) < kScriptDataFieldCount) {
      range.firstBad = i;
      return;
    }
    // The count has been checked to fit the table, whose count is an int.
    out[i] = MakeCameraKeyRecord(static_cast<int>(range.linesBefore + i + 1), values);
  }
}

} // namespace

RangeParse ParseDataLinesInRanges(const char* body, const char* end, std::size_t rangeBytes, ConcurrentWork& work,
                                  Tab<CameraKeyRecord>& keys) {
  if (rangeBytes == 0) rangeBytes = 1;
  int count = 0;
  for (const char* at = body; at != end && count < 2; ++count) at = RangeEnd(at, end, rangeBytes);
  if (count < 2) return RangeParse::notTaken;

  // Every range but the last holds at least rangeBytes bytes.
  const std::size_t most = static_cast<std::size_t>(end - body) / rangeBytes + 1;
  if (most > static_cast<std::size_t>(INT32_MAX)) return RangeParse::notTaken;
  const std::unique_ptr<Range[]> ranges(new (std::nothrow) Range[most]);
  if (!ranges) return RangeParse::notTaken;
  count = 0;
  for (const char* at = body; at != end; ++count) {
    ranges[count].begin = at;
    at = ranges[count].end = RangeEnd(at, end, rangeBytes);
  }

  work.Run(count, CountLines, ranges.get());
  std::int64_t total = 0;
  for (int i = 0; i < count; ++i) {
    ranges[i].linesBefore = total;
    total += ranges[i].lines;
  }
  const int first = keys.Count();
  if (total > INT32_MAX - first || !keys.SetCount(first + static_cast<int>(total))) return RangeParse::notTaken;

  ParseJob job{ranges.get(), keys.Addr(first)};
  work.Run(count, ParseLines, &job);
  for (int i = 0; i < count; ++i) {
    if (ranges[i].firstBad >= 0) {
      (void)keys.SetCount(first + static_cast<int>(ranges[i].linesBefore + ranges[i].firstBad));
      return RangeParse::invalid;
    }
  }
  return RangeParse::ok;
}
