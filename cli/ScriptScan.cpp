#include "cli/ScriptScan.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "cli/Text.h"
#include "geometry/CameraKeyRecord.h"
#include "script/ScriptDataLine.h"
#include "script/ScriptReader.h"

namespace cli {
namespace {

/// Enough fields to count the extra ones of any sensible line.
constexpr int kCountingCapacity = 64;
/// The longest piece of a line shown in a message.
constexpr std::size_t kShownLength = 60;

constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";

/// The line as a message shows it: without its line end, cut, escaped.
std::string Shown(const char* line) {
  // One character beyond the limit is taken so that a longer line can be told from one that just
  // fits: 60 characters and a newline make 61, drop to 60 and are shown uncut.
  std::string text(line, std::min(std::strlen(line), kShownLength + 1));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // A cut at 60 bytes can split a UTF-8 character; dropping the partial one keeps Printable from
  // showing its bytes as \x escapes.
  if (text.size() > kShownLength) text = std::string(WithoutIncompleteTail(text.substr(0, kShownLength))) + "...";
  return Printable(text);
}

/// What a field's text says of its number.
enum class FieldShape {
  /// Not a decimal number and nothing else (blanks around it aside): the import reads the number
  /// at a field's start and ignores the rest, so "-18O.00" (a letter O) reads as -18, "0x10" as 0
  /// and "abc" as 0.
  NotANumber,
  /// A decimal number with an exponent or more than 38 digits before its point, which may lie
  /// beyond a single-precision float.
  Number,
  /// A decimal number below 1e38 in magnitude, which a single-precision float holds.
  SmallNumber,
};

FieldShape ShapeOf(const char* field) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const char* p = field;
  while (IsScriptSpace(*p)) ++p;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  for (; digit(*p); ++p) ++digits;
  const int whole = digits;
  if (*p == '.') {
    for (++p; digit(*p); ++p) ++digits;
  }
  if (digits == 0) return FieldShape::NotANumber;
  bool exponent = false;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (!digit(*q)) return FieldShape::NotANumber;
    for (p = q; digit(*p); ++p) {
    }
    exponent = true;
  }
  while (IsScriptSpace(*p)) ++p;
  if (*p != '\0') return FieldShape::NotANumber;
  return exponent || whole > 38 ? FieldShape::Number : FieldShape::SmallNumber;
}

/// The value as the shortest text that reads back to it: "-18", "12.5".
std::string ValueText(double value) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("?");
}

/// The first field of a line of the classic dialect, which the import never reads.
bool IsClassicLine(const char* field) {
  for (const char* word : {"CameraXYZ", "TargetXYZ", "Bank", "FocalLength", "Render"}) {
    if (std::strcmp(field, word) == 0) return true;
  }
  return field[0] == ';';
}

/// One kind of warning: the first case in full, then how many more there were.
struct Counted {
  // Empty means that no case has come yet, so a text given to Add must not be empty.
  std::string first;
  long long more = 0;
  const char* moreText;

  void Add(const std::string& text) {
    if (first.empty()) {
      first = text;
    } else {
      ++more;
    }
  }
  // Three cases give the first text followed by "(and 2 more ...)"; no case adds nothing to out.
  void Emit(std::vector<std::string>& out) const {
    if (first.empty()) return;
    out.push_back(more == 0 ? first : first + " (and " + std::to_string(more) + " more " + moreText + ")");
  }
};

} // namespace

ScriptFacts ScanScript(std::FILE* file, const std::string& name) {
  ScriptFacts facts;
  const int first = std::fgetc(file);
  if (first == EOF) {
    facts.formatFault = name + " is empty";
    return facts;
  }
  std::ungetc(first, file);
  ScriptReader reader(file);
  if (!reader.ReadLine()) {
    facts.formatFault = name + " holds only comments and lines shorter than 3 characters; a script begins with the "
                               "header 'Vista Script File'";
    return facts;
  }
  if (std::strncmp(lineBuffer, kScriptHeaderText, kScriptHeaderLength) != 0) {
    if (std::strncmp(lineBuffer, kUtf8Mark, 3) == 0 &&
        std::strncmp(lineBuffer + 3, kScriptHeaderText, kScriptHeaderLength) == 0) {
      facts.formatFault = name + " has a UTF-8 byte-order mark before the header 'Vista Script File'; save it as "
                                 "plain text without the mark";
    } else {
      facts.formatFault = "the first line of " + name + " that is not a comment is not the header 'Vista Script "
                                                          "File': it reads '" + Shown(lineBuffer) + "'";
    }
    return facts;
  }
  Counted notNumbers{{}, 0, "fields that are not numbers"};
  Counted extraFields{{}, 0, "lines with more than six fields"};
  char copy[kScriptLineSize];
  char* fields[kCountingCapacity];
  long long dataLine = 0;
  while (reader.ReadLine()) {
    ++dataLine;
    std::memcpy(copy, lineBuffer, std::strlen(lineBuffer) + 1);
    const int count = SplitScriptFields(copy, fields, kCountingCapacity);
    if (count < kScriptDataFieldCount) {
      const std::string where = "data line " + std::to_string(dataLine) + " of " + name;
      if (count > 0 && IsClassicLine(fields[0])) {
        facts.formatFault = name + " is a classic-dialect script (CameraXYZ and TargetXYZ blocks); only 4.0 scripts, "
                                   "six numbers a line, can be imported";
      } else {
        facts.formatFault = where + " has " + std::to_string(count) + (count == 1 ? " field" : " fields") + ": '" +
                            Shown(lineBuffer) + "'; a 4.0 data line has six numbers: x, y, z, bank, heading, pitch";
      }
      facts.dataLines = dataLine - 1;
      return facts;
    }
    if (count > kScriptDataFieldCount) {
      extraFields.Add(name + " data line " + std::to_string(dataLine) + " has " +
                      (count == kCountingCapacity - 1 ? std::to_string(count) + " or more" : std::to_string(count)) +
                      " fields; the import reads the first six");
    }
    FieldShape shapes[kScriptDataFieldCount];
    bool allSmall = true;
    for (int i = 0; i < kScriptDataFieldCount; ++i) {
      shapes[i] = ShapeOf(fields[i]);
      allSmall = allSmall && shapes[i] == FieldShape::SmallNumber;
    }
    // Six numbers below 1e38 keep finite values, and no warning needs their values: the usual
    // line is not converted a second time.
    if (allSmall) continue;
    double values[kScriptDataFieldCount];
    (void)ParseScriptDataLine(lineBuffer, values);
    for (int i = 0; i < kScriptDataFieldCount; ++i) {
      if (shapes[i] == FieldShape::NotANumber) {
        notNumbers.Add(name + " data line " + std::to_string(dataLine) + ", field " + std::to_string(i + 1) + ": '" +
                       Shown(fields[i]) + "' is not a number; it is read as " + ValueText(values[i]));
      }
    }
    if (!facts.nonFinite) {
      float kept[kScriptDataFieldCount];
      KeptKeyFields(values, kept);
      for (int i = 0; i < kScriptDataFieldCount; ++i) {
        if (!std::isfinite(kept[i])) {
          facts.nonFinite = NonFiniteField{static_cast<int>(dataLine), i + 1, values[i]};
          break;
        }
      }
    }
  }
  facts.dataLines = dataLine;
  notNumbers.Emit(facts.warnings);
  extraFields.Emit(facts.warnings);
  return facts;
}

} // namespace cli
