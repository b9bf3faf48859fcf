#pragma once
// The import's parse spread over the threads a host lends: a script's data lines, held whole in
// memory, cut at line feeds into ranges that are read into records at once, each on a thread of
// its own, with the same pieces, numbers and records as the one-thread loop.
#include <cstddef>

#include "geometry/CameraKeyRecord.h"
#include "host/sdk/ConcurrentWork.h"
#include "host/sdk/Tab.h"

/// Bytes of a range: enough to keep a thread busy far longer than it takes to hand out, few
/// enough that a file of some megabytes keeps every thread busy.
inline constexpr std::size_t kParseRangeBytes = std::size_t{1} << 20;

enum class RangeParse {
  ok,
  /// A data line of fewer than six fields.
  invalid,
  /// Nothing read: fewer than two ranges, or no memory for the ranges or the records.
  notTaken,
};

/// Appends to keys the record of every meaningful piece in [body, end): the pieces a script
/// reader gives from body on, body being where the piece after the header starts; the first is
/// line 1. Ranges of about rangeBytes (at least 1) each end at a line feed, so each begins where
/// a piece begins. ok: keys holds every record. invalid: keys holds the records of the lines
/// before the first line of fewer than six fields, as the one-thread loop leaves them. notTaken:
/// keys as it was.
RangeParse ParseDataLinesInRanges(const char* body, const char* end, std::size_t rangeBytes, ConcurrentWork& work,
                                  Tab<CameraKeyRecord>& keys);
