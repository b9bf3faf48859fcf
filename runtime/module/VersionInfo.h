#pragma once
// The version resource (type 16): VS_VERSIONINFO with its VS_FIXEDFILEINFO and the texts of its
// StringFileInfo tables.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "host/win32/Windows.h"

namespace runtime {

/// Four version numbers, most significant first (3, 0, 0, 10).
using VersionNumbers = std::array<std::uint16_t, 4>;

/// What a version resource says.
struct VersionInfo {
  /// One text of a StringFileInfo table; `table` is its language and code page ("040904e4").
  struct Text {
    std::string table;
    std::string key;
    std::string value;
  };

  VersionNumbers fileVersion{};
  VersionNumbers productVersion{};
  std::uint32_t fileFlagsMask = 0;
  std::uint32_t fileFlags = 0;
  std::uint32_t fileOs = 0;
  std::uint32_t fileType = 0;
  std::uint32_t fileSubtype = 0;
  std::vector<Text> texts;

  /// The value of the first text named `key`, or nullptr.
  const std::string* Find(std::string_view key) const;
};

/// "3.0.0.10".
std::string FormatVersion(const VersionNumbers& version);

/// Reads the data of a version resource; an Error names the faulty block.
base::Result<VersionInfo> ParseVersionResource(std::span<const std::uint8_t> data);

/// Reads version resource 1 of the module loaded as `instance`.
base::Result<VersionInfo> ReadModuleVersion(HINSTANCE instance);

} // namespace runtime
