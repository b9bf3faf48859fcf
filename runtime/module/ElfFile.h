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

/// The program headers of the file and the allocated section named `sectionName`, if it has one
/// (sections are not read without a name).
struct ElfFileLayout {
  std::vector<Elf64_Phdr> programHeaders;
  std::optional<ElfSectionRange> section;
  std::uint64_t fileSize = 0;
};

/// Reads the layout of `file`, checking every offset and count against the file's size.
base::Result<ElfFileLayout> ReadElfFileLayout(const std::filesystem::path& file, std::optional<std::string_view> sectionName);

/// Checks that every loadable (and the dynamic) segment of `file` lies inside the file: the loader
/// maps them, and a page mapped past a file's end faults (SIGBUS) when it is touched. An Error
/// naming the segment and the sizes otherwise (the caller names the file).
base::Status CheckSegmentsInFile(const std::filesystem::path& file);

} // namespace runtime
