#include "formats/chan/ChanLine.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace chan {
namespace {

constexpr std::array<std::string_view, kMostFields> kFieldNames{
    "frame", "tx", "ty", "tz", "rx", "ry", "rz", "vertical field of view"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

/// The field as a message shows it: at most 40 bytes (cut before a UTF-8 sequence, not inside
/// one), control characters as \xNN, so that no byte of a damaged file reaches the terminal raw.
std::string Shown(std::string_view field) {
  constexpr std::size_t kMost = 40;
  std::size_t keep = field.size();
  if (keep > kMost) {
    keep = kMost;
    while (keep > 0 && (static_cast<unsigned char>(field[keep]) & 0xC0) == 0x80) --keep;
  }
  std::string out;
  for (std::size_t i = 0; i < keep; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (c < 0x20 || c == 0x7F) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return keep < field.size() ? out + "..." : out;
}

/// The whole field as a finite number, or an Error saying why not.
Result<double> ParseNumber(std::string_view text, long long lineNumber, int field) {
  std::string_view digits = text;
  // std::from_chars takes a minus sign but no plus sign; files written by scripts may carry one.
  if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-' && digits[1] != '+') digits.remove_prefix(1);
  const char* end = digits.data() + digits.size();
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(digits.data(), end, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Read wider to tell a value too large (an infinity here) from one too small (zero or a
    // denormal): std::from_chars reports both alike and leaves value as it was.
    long double wide = 0.0L;
    auto [widePtr, wideEc] = std::from_chars(digits.data(), end, wide, std::chars_format::general);
    ptr = widePtr;
    ec = wideEc;
    value = static_cast<double>(wide);
  }
  if (ec == std::errc::result_out_of_range) {
    return Error{FieldPlace(lineNumber, field) + ": '" + Shown(text) + "' is out of the range of numbers"};
  }
  if (ec != std::errc() || ptr != end) return Error{FieldPlace(lineNumber, field) + ": '" + Shown(text) + "' is not a number"};
  if (!std::isfinite(value)) return Error{FieldPlace(lineNumber, field) + ": '" + Shown(text) + "' is not a finite number"};
  return value;
}

} // namespace

std::string FieldPlace(long long lineNumber, int field) {
  return "line " + std::to_string(lineNumber) + ", field " + std::to_string(field + 1) + " (" +
         std::string(kFieldNames[static_cast<std::size_t>(field)]) + ")";
}

std::string ShortNumber(double value) {
  // Whole numbers (frames above all) in full: "1000000000" rather than "1e+09".
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) return std::to_string(static_cast<long long>(value));
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("?");
}

Result<ChanFields> ParseChanLine(std::string_view line, long long lineNumber) {
  std::array<std::string_view, kMostFields> text;
  int count = 0;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (count == 0 && line[start] == '#') return ChanFields{};
    if (count < kMostFields) text[static_cast<std::size_t>(count)] = line.substr(start, i - start);
    ++count;
  }
  ChanFields fields;
  if (count == 0) return fields;
  if (count != 7 && count != 8) {
    return Error{"line " + std::to_string(lineNumber) + ": " + std::to_string(count) + (count == 1 ? " field" : " fields") +
                 "; a .chan line has 7 or 8: frame, tx ty tz, rx ry rz and the vertical field of view"};
  }
  for (int f = 0; f < count; ++f) {
    auto value = ParseNumber(text[static_cast<std::size_t>(f)], lineNumber, f);
    if (!value) return value.error();
    fields.value[static_cast<std::size_t>(f)] = *value;
  }
  fields.count = count;
  return fields;
}

} // namespace chan
