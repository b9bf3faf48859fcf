#include "cli/ScriptScan.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "script/ScriptDataLine.h"
#include "script/ScriptReader.h"

namespace cli {

std::optional<NonFiniteField> FindNonFiniteField(const std::filesystem::path& script) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(script.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  ScriptReader reader(file.get());
  if (!reader.ReadLine() || std::strncmp(lineBuffer, kScriptHeaderText, kScriptHeaderLength) != 0) return std::nullopt;
  int dataLine = 0;
  while (reader.ReadLine()) {
    double values[kScriptDataFieldCount];
    if (ParseScriptDataLine(lineBuffer, values) < kScriptDataFieldCount) return std::nullopt;
    ++dataLine;
    for (int i = 0; i < kScriptDataFieldCount; ++i) {
      // The heading enters the key as pi minus the field, rounded once.
      const double kept = i == 4 ? 3.1415927 - values[i] : values[i];
      if (!std::isfinite(static_cast<float>(kept))) return NonFiniteField{dataLine, i + 1, values[i]};
    }
  }
  return std::nullopt;
}

} // namespace cli
