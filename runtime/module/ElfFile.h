#pragma once
// What the loader needs from a module's ELF file that is not mapped into memory: the section
// headers. Only 64-bit little-endian files, the host's own kind, are read.
#include <elf.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace runtime {

/// Where a section lies in the loaded image: its address before relocation and its size.
struct ElfSectionRange {
  std::uint64_t address = 0;
  std::uint64_t size = 0;
};

/// The program headers of the file and the allocated section named `sectionName`, if it has one.
struct ElfFileLayout {
  std::vector<Elf64_Phdr> programHeaders;
  std::optional<ElfSectionRange> section;
};

/// Reads the layout of `file`, checking every offset and count against the file's size.
base::Result<ElfFileLayout> ReadElfFileLayout(const std::filesystem::path& file, std::string_view sectionName);

} // namespace runtime
