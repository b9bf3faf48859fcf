#pragma once
// One line of a .chan file: "frame tx ty tz rx ry rz [vertical-fov]", numbers apart by blanks or
// tabs. Blank lines and lines whose first field starts with '#' carry no data, as the readers of
// the format skip them.
#include <array>
#include <string>
#include <string_view>

#include "base/Result.h"

namespace chan {

using base::Error;
using base::Result;

/// The fields of a data line, in file order.
enum ChanField { kFrame, kTx, kTy, kTz, kRx, kRy, kRz, kVerticalFov, kMostFields };

/// The numbers of one line; count is 0 for a line without data, else 7 or 8 (the last the
/// vertical field of view in degrees).
struct ChanFields {
  std::array<double, kMostFields> value{};
  int count = 0;
};

/// Where a field is, for messages: "line 7, field 3 (ty)".
std::string FieldPlace(long long lineNumber, int field);

/// A number as messages show it, in the fewest digits that read back to it: "4", "1.5", "1e+39";
/// whole numbers below 1e15 in all their digits.
std::string ShortNumber(double value);

/// Reads one line (without its newline). Numbers are decimal, read the same in every locale
/// (a point as decimal separator, an optional sign and exponent) and must be finite. An Error
/// "line 7, field 3 (ty): 'abc' is not a number" or "line 9: 5 fields; ..." otherwise.
Result<ChanFields> ParseChanLine(std::string_view line, long long lineNumber);

} // namespace chan
