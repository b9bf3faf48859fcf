#include "script/ScriptDataLine.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script/ScriptNumber.h"
#include "script/ScriptReader.h"

namespace {

// The writer's layout for values from -999999.99 to 9999999.99: six slots of "%10.2lf",
// joined by commas. 10 characters a slot, one separator each.
constexpr int kSlotWidth = 10;
constexpr int kSlotStride = kSlotWidth + 1;
constexpr std::size_t kSlotLineLength = kScriptDataFieldCount * kSlotStride - 1;

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// High bit of each byte of `word` that is an ASCII digit.
constexpr std::uint64_t DigitBytes(std::uint64_t word) {
  const std::uint64_t atLeastZero = (word | kHighBits) - kEveryByte * '0';
  const std::uint64_t aboveNine = (word | kHighBits) - kEveryByte * ('9' + 1);
  return atLeastZero & ~aboveNine & ~word & kHighBits;
}

// Reads one slot: blanks, an optional minus and at least one digit up to the point at index
// 7, and two decimals. Only these characters, so the general split starts the field at the
// first non-blank and ends it at the comma after the slot. The integer m < 2^53 and the exact
// divisor 100 make m / 100 the correctly rounded value strtod gives. Works on the first eight
// characters at once and decides without branches, as the digit count varies from line to line.
bool ParseSlot(const char* slot, std::uint64_t& scaled, bool& negative) {
  constexpr std::uint64_t kIntegerBytes = 0x00ffffffffffffff;  // bytes 0 to 6; byte 7 is the point
  std::uint64_t word = 0;
  std::memcpy(&word, slot, sizeof word);
  const std::uint64_t digits = DigitBytes(word) & kIntegerBytes;
  const std::uint64_t firstDigit = digits & (~digits + 1);
  const std::uint64_t below = (firstDigit >> 7) - 1;  // the bytes before the first digit
  // From the first digit on, only digits up to the point.
  const bool digitRun = (digits != 0) & (digits == (kHighBits & kIntegerBytes & ~below));
  // Before it blanks, the last of them possibly a minus ('-' ^ ' ' == 0x0d).
  const std::uint64_t notBlank = (word & below) ^ (kEveryByte * ' ' & below);
  negative = notBlank != 0;
  const bool lead = !negative | (notBlank == ((firstDigit >> 7) * 0x0d) >> 8);
  // Digits with first-character-most-significant order; blanks, minus and point count as 0.
  std::uint64_t number = word & 0x000f0f0f0f0f0f0f & ~below;
  number = (number * 2561) >> 8;
  number = ((number & 0x00ff00ff00ff00ff) * 6553601) >> 16;
  number = ((number & 0x0000ffff0000ffff) * 42949672960001) >> 32;  // the 7 digits times 10
  const unsigned tenths = static_cast<unsigned char>(slot[8]) - unsigned{'0'};
  const unsigned hundredths = static_cast<unsigned char>(slot[9]) - unsigned{'0'};
  scaled = number * 10 + tenths * 10 + hundredths;
  // Bitwise tests instead of && keep the compiler from branching on each condition.
  return digitRun & lead & (slot[7] == '.') & (tenths < 10) & (hundredths < 10);
}

// Returns false for any line of another shape; writes nothing to `text`.
bool ParseWriterLayout(const char* text, double (&values)[kScriptDataFieldCount]) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  }
  // The length check keeps every slot read inside the text.
  if (std::strlen(text) < kSlotLineLength) {
    return false;
  }
  bool valid = true;
  std::uint64_t scaled[kScriptDataFieldCount];
  bool negative[kScriptDataFieldCount];
  for (int field = 0; field < kScriptDataFieldCount; ++field) {
    const char* slot = text + field * kSlotStride;
    valid &= ParseSlot(slot, scaled[field], negative[field]);
    const char after = slot[kSlotWidth];
    valid &= (after == ',') | (field + 1 == kScriptDataFieldCount && (after == '\0' || IsScriptSpace(after)));
  }
  // Converted apart from the parsing so that the six divisions overlap.
  for (int field = 0; field < kScriptDataFieldCount; ++field) {
    const double magnitude = static_cast<double>(scaled[field]) / 100.0;
    values[field] = negative[field] ? -magnitude : magnitude;
  }
  return valid;
}

}  // namespace

int ParseScriptDataLine(char* text, double (&values)[kScriptDataFieldCount]) {
  if (ParseWriterLayout(text, values)) {
    return kScriptDataFieldCount;
  }
  char* fields[kScriptSplitCapacity];
  const int count = SplitScriptFields(text, fields, kScriptSplitCapacity);
  for (int i = 0; i < kScriptDataFieldCount; ++i) {
    values[i] = i < count ? ParseScriptNumber(fields[i]) : 0.0;
  }
  return count;
}
