// The script reader, splitter and number conversion on arbitrary bytes, each checked against a
// plain model of the format and against the C library where the format is defined by it:
// - ReadScriptLine (fgets over a memory stream) and ScriptReader at several chunk sizes give the
//   same meaningful lines as a model of 511-character pieces and the skip rule;
// - SplitScriptFields agrees with a model splitter at every capacity;
// - ParseScriptNumber agrees bit for bit with strtod on the field's decimal prefix;
// - ParseScriptDataLine (fast path or not) agrees with the split followed by ParseScriptNumber;
// - the writer's fixed formats agree byte for byte with printf, and what it writes reads back.
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "script/FixedFormat.h"
#include "script/ScriptDataLine.h"
#include "script/ScriptFormat.h"
#include "script/ScriptNumber.h"
#include "script/ScriptReader.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Meaningful lines as C strings: what a consumer of lineBuffer can see of them.
using Lines = std::vector<std::string>;

Lines ModelLines(const std::uint8_t* data, std::size_t size) {
  Lines lines;
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t at = 0;
  while (at < size) {
    std::size_t length = 0;
    while (at + length < size && length < kScriptLineSize - 1) {
      if (text[at + length++] == '\n') break;
    }
    const std::string piece(text + at, length);
    at += length;
    const std::size_t visible = std::strlen(piece.c_str());
    if (piece[0] != '#' && visible >= 3) lines.emplace_back(piece.c_str(), visible);
  }
  return lines;
}

template <class ReadLine>
Lines CollectLines(ReadLine readLine) {
  Lines lines;
  while (readLine() == 1) lines.emplace_back(lineBuffer);
  return lines;
}

void CheckReaders(const std::uint8_t* data, std::size_t size, const Lines& expected) {
  // fmemopen refuses a zero size; an empty file is a stream that ends at once.
  static char empty[1];
  void* bytes = size > 0 ? const_cast<std::uint8_t*>(data) : static_cast<void*>(empty);
  std::FILE* stream = fmemopen(bytes, size > 0 ? size : 1, "rb");
  FUZZ_CHECK(stream != nullptr, "fmemopen failed");
  if (size == 0) std::fgetc(stream);
  FUZZ_CHECK(CollectLines([&] { return ReadScriptLine(stream); }) == expected,
             "ReadScriptLine differs from the model");
  std::fclose(stream);

  // Chunks that split lines anywhere, at the piece length, and one that takes the whole input as
  // the default 1 MiB chunk does (without its allocation on every run).
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{511}, std::size_t{512}, size + 1}) {
    stream = fmemopen(bytes, size > 0 ? size : 1, "rb");
    FUZZ_CHECK(stream != nullptr, "fmemopen failed");
    if (size == 0) std::fgetc(stream);
    ScriptReader reader(stream, chunk);
    const Lines got = CollectLines([&] { return reader.ReadLine(); });
    FUZZ_CHECK(got == expected, "ScriptReader with chunk %zu gives %zu lines, the model %zu", chunk, got.size(),
               expected.size());
    std::fclose(stream);
  }
}

// The field rules written out once more, by index: blanks skipped, a field up to a comma, any
// whitespace or the end; end marks stop the split; the cut where a field beyond the capacity
// would start.
std::vector<std::string> ModelFields(const std::string& line, int capacity) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return k < line.size() ? line[k] : '\0'; };
  for (;;) {
    while (IsScriptBlank(at(i))) ++i;
    const bool starts = !IsScriptEndMark(at(i));
    if (starts && static_cast<int>(fields.size()) >= capacity - 1) return fields;
    std::size_t end = i;
    while (at(end) != ',' && at(end) != '\0' && !IsScriptSpace(at(end))) ++end;
    if (starts) fields.push_back(line.substr(i, end - i));
    if (IsScriptEndMark(at(end))) return fields;
    i = end + 1;
  }
}

void CheckSplit(const std::string& line) {
  constexpr int kWide = kScriptLineSize + 2;  // more fields than any line piece can hold
  for (int capacity : {0, 1, 2, kScriptSplitCapacity, kWide}) {
    char text[kScriptLineSize];
    std::memcpy(text, line.c_str(), line.size() + 1);
    char* fields[kWide + 1];
    const int count = SplitScriptFields(text, fields, capacity);
    if (capacity < 1) {
      FUZZ_CHECK(count == 0, "capacity %d gave %d fields", capacity, count);
      continue;
    }
    const std::vector<std::string> expected = ModelFields(line, capacity);
    FUZZ_CHECK(count == static_cast<int>(expected.size()), "capacity %d: %d fields, the model %zu", capacity, count,
               expected.size());
    for (int f = 0; f <= count; ++f) {
      FUZZ_CHECK(fields[f] >= text && fields[f] < text + line.size() + 1, "field %d points outside the line", f);
    }
    FUZZ_CHECK(fields[count][0] == '\0', "the entry after the last field is not empty");
    for (int f = 0; f < count; ++f) {
      FUZZ_CHECK(expected[static_cast<std::size_t>(f)] == fields[f], "capacity %d: field %d differs", capacity, f);
    }
  }
}

// The longest prefix of text (after whitespace) that forms a decimal number, for strtod, which
// also reads hexadecimal, "inf" and "nan" that the script format does not.
std::string DecimalPrefix(const char* text) {
  const char* p = text;
  while (IsScriptSpace(*p)) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) ++digits;
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p) ++digits;
  }
  if (digits == 0) return "0";
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (*q >= '0' && *q <= '9') {
      for (p = q; *p >= '0' && *p <= '9'; ++p) {
      }
    }
  }
  return std::string(start, p);
}

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void CheckNumber(const char* text) {
  const double got = ParseScriptNumber(text);
  const std::string prefix = DecimalPrefix(text);
  const double expected = std::strtod(prefix.c_str(), nullptr);
  FUZZ_CHECK(Bits(got) == Bits(expected), "ParseScriptNumber(\"%s\") = %a, strtod gives %a", prefix.c_str(), got,
             expected);
}

void CheckDataLine(const std::string& line) {
  char general[kScriptLineSize];
  std::memcpy(general, line.c_str(), line.size() + 1);
  char* fields[kScriptSplitCapacity];
  const int count = SplitScriptFields(general, fields, kScriptSplitCapacity);
  double expected[kScriptDataFieldCount] = {};
  for (int f = 0; f < count; ++f) expected[f] = ParseScriptNumber(fields[f]);

  char fused[kScriptLineSize];
  std::memcpy(fused, line.c_str(), line.size() + 1);
  double values[kScriptDataFieldCount];
  const int fusedCount = ParseScriptDataLine(fused, values);
  FUZZ_CHECK(fusedCount == count, "ParseScriptDataLine gives %d fields, the split %d: \"%s\"", fusedCount, count,
             line.c_str());
  for (int f = 0; f < kScriptDataFieldCount; ++f) {
    FUZZ_CHECK(Bits(values[f]) == Bits(expected[f]), "ParseScriptDataLine field %d is %a, the split gives %a: \"%s\"",
               f, values[f], expected[f], line.c_str());
  }
}

void CheckLine(const std::string& line) {
  CheckSplit(line);
  char text[kScriptLineSize];
  std::memcpy(text, line.c_str(), line.size() + 1);
  char* fields[kScriptSplitCapacity];
  const int count = SplitScriptFields(text, fields, kScriptSplitCapacity);
  for (int f = 0; f < count; ++f) CheckNumber(fields[f]);
  CheckNumber(line.c_str());  // whitespace, signs and exponents in any order
  CheckDataLine(line);
}

// The input's bytes taken as doubles: the writer's formats against printf, and a 4.0 line made of
// them read back by both parsing paths.
void CheckFormats(const std::uint8_t* data, std::size_t size) {
  double values[kScriptDataFieldCount] = {};
  const std::size_t count = size / sizeof(double);
  for (std::size_t i = 0; i < count; ++i) {
    double value;
    std::memcpy(&value, data + i * sizeof value, sizeof value);
    values[i % kScriptDataFieldCount] = value;

    char expected[kMaxFixedLength + 1];
    char got[kMaxFixedLength];
    for (int format = 0; format < 2; ++format) {
      const int length = std::snprintf(expected, sizeof expected, format == 0 ? "%10.2f" : "%.6f", value);
      const char* end = format == 0 ? FormatFixed<2, 10>(got, value) : FormatFixed<6, 0>(got, value);
      FUZZ_CHECK(length >= 0 && end - got == length && std::memcmp(got, expected, static_cast<std::size_t>(length)) == 0,
                 "FormatFixed of %a (%s) differs from printf's \"%s\"", value, format == 0 ? "%10.2lf" : "%.6f",
                 expected);
    }
  }
  if (count == 0) return;
  // A line of the writer's layout, as far as the values fit the line buffer.
  char line[kScriptDataFieldCount * (kMaxFixedLength + 1) + 2];
  const int length = std::snprintf(line, sizeof line, "%10.2f,%10.2f,%10.2f,%10.2f,%10.2f,%10.2f\n", values[0],
                                   values[1], values[2], values[3], values[4], values[5]);
  if (length > 0 && length < kScriptLineSize) CheckDataLine(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Lines lines = ModelLines(data, size);
  CheckReaders(data, size, lines);
  for (const std::string& line : lines) CheckLine(line);
  CheckFormats(data, size);
  return 0;
}
