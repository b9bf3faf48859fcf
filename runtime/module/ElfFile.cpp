/*
 * Reads the ELF header, the program headers and, on request, the place of one named section from a
 * file on disk. ReadElfFileLayout works from the ELF header to the program headers, the section
 * headers and the name table, and checks each table against the file size before making room for
 * it. CheckSegmentsInFile runs the same reader without a section name, then compares the segments'
 * byte ranges with the file size. Failures come back as errors.
 */
#include "runtime/module/ElfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runtime {
namespace {

// Section name tables beyond this are taken for damage rather than read.
constexpr std::uint64_t MaxNameTableSize = 16u << 20;

/// A file descriptor closed when it goes out of scope.
class FileHandle {
public:
  explicit FileHandle(const std::filesystem::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileHandle() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  // A copy would close the same descriptor a second time.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool IsOpen() const { return fd >= 0; }
  // Zero stands for an empty file and for a failed fstat alike; the caller's header size test then
  // turns both away.
  std::uint64_t Size() const {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  }
  /// Reads exactly `count` bytes at `offset`.
  bool ReadAt(void* out, std::uint64_t count, std::uint64_t offset) const {
    auto* p = static_cast<char*>(out);
    // pread may deliver fewer bytes than asked for, so the loop advances until all have come. A
    // count of zero succeeds without touching `out`.
    while (count > 0) {
      const ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
      // Zero means the file ended early; without this exit the loop would never finish.
      if (n <= 0) {
        return false;
      }
      p += n;
      count -= static_cast<std::uint64_t>(n);
      offset += static_cast<std::uint64_t>(n);
    }
    return true;
  }

private:
  int fd;
};

// Divides instead of multiplying, so that a huge count cannot overflow. With 1000 bytes, offset
// 900 and entries of 56 bytes, 100 / 56 = 1, so one entry fits and two do not. `entrySize` must
// not be zero.
bool TableFits(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize, std::uint64_t fileSize) {
  return offset <= fileSize && count <= (fileSize - offset) / entrySize;
}

} // namespace

base::Result<ElfFileLayout> ReadElfFileLayout(const std::filesystem::path& file, std::optional<std::string_view> sectionName) {
  const std::string where = "module file '" + file.string() + "': ";
  FileHandle in(file);
  if (!in.IsOpen()) {
    return base::Error{where + "cannot be opened: " + std::strerror(errno)};
  }
  const std::uint64_t fileSize = in.Size();
  Elf64_Ehdr header{};
  if (fileSize < sizeof header || !in.ReadAt(&header, sizeof header, 0) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return base::Error{where + "not an ELF file"};
  }
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB) {
    return base::Error{where + "not a 64-bit little-endian ELF file"};
  }

  ElfFileLayout layout;
  // The table is read straight into an array of Elf64_Phdr, so any other entry size would shift
  // every entry after the first.
  if (header.e_phentsize != sizeof(Elf64_Phdr) ||
      !TableFits(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr), fileSize)) {
    return base::Error{where + "program header table lies outside the file"};
  }
  layout.programHeaders.resize(header.e_phnum);
  if (!in.ReadAt(layout.programHeaders.data(), header.e_phnum * sizeof(Elf64_Phdr), header.e_phoff)) {
    return base::Error{where + "program header table cannot be read"};
  }
  layout.fileSize = fileSize;

  if (header.e_shoff == 0 || !sectionName) {
    return layout; // no section headers (or none asked for), so no named section
  }
  // Only entry 0 is checked at this point, because the full count may have to be read from that
  // entry.
  if (header.e_shentsize != sizeof(Elf64_Shdr) || !TableFits(header.e_shoff, 1, sizeof(Elf64_Shdr), fileSize)) {
    return base::Error{where + "section header table lies outside the file"};
  }
  // Section 0 holds the real count and name-table index when they do not fit the ELF header.
  Elf64_Shdr first{};
  if (!in.ReadAt(&first, sizeof first, header.e_shoff)) {
    return base::Error{where + "section header table cannot be read"};
  }
  // A file with 70000 sections has e_shnum 0 and keeps 70000 in the first entry's sh_size.
  const std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
  const std::uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
  // Checked before the vector is made, so a damaged count is reported instead of causing a huge
  // allocation.
  if (!TableFits(header.e_shoff, count, sizeof(Elf64_Shdr), fileSize)) {
    return base::Error{where + "section header table lies outside the file"};
  }
  std::vector<Elf64_Shdr> sections(static_cast<std::size_t>(count));
  if (!in.ReadAt(sections.data(), count * sizeof(Elf64_Shdr), header.e_shoff)) {
    return base::Error{where + "section header table cannot be read"};
  }
  // Also ends the case of a count of zero, for which no index is valid.
  if (namesIndex >= count) {
    return base::Error{where + "section name table index " + std::to_string(namesIndex) + " is out of range"};
  }
  const Elf64_Shdr& namesSection = sections[static_cast<std::size_t>(namesIndex)];
  if (namesSection.sh_type == SHT_NOBITS || namesSection.sh_size > MaxNameTableSize ||
      !TableFits(namesSection.sh_offset, namesSection.sh_size, 1, fileSize)) {
    return base::Error{where + "section name table lies outside the file"};
  }
  std::string names(static_cast<std::size_t>(namesSection.sh_size), '\0');
  if (!in.ReadAt(names.data(), names.size(), namesSection.sh_offset)) {
    return base::Error{where + "section name table cannot be read"};
  }

  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= names.size()) {
      continue;
    }
    // The name must end inside the table. In a table holding a zero, ".text", a zero, ".rsrc" and
    // a zero, sh_name 7 finds its end at 12 and gives the five characters of ".rsrc".
    const std::size_t nameEnd = names.find('\0', section.sh_name);
    if (nameEnd == std::string::npos ||
        std::string_view(names).substr(section.sh_name, nameEnd - section.sh_name) != *sectionName) {
      continue;
    }
    // Without SHF_ALLOC the section has no address in memory, and SHT_NOBITS has no bytes in the
    // file. The first section with the name decides; later ones are not looked at.
    if (section.sh_type == SHT_NOBITS || (section.sh_flags & SHF_ALLOC) == 0) {
      return base::Error{where + "section " + std::string(*sectionName) + " is not loaded with the file's contents"};
    }
    layout.section = ElfSectionRange{section.sh_addr, section.sh_size};
    break;
  }
  return layout;
}

base::Status CheckSegmentsInFile(const std::filesystem::path& file) {
  auto layout = ReadElfFileLayout(file, std::nullopt);
  if (!layout) {
    // Must be spelled exactly as the prefix in ReadElfFileLayout, or the file would be named twice
    // in the final message.
    const std::string where = "module file '" + file.string() + "': ";
    const std::string& message = layout.error().message;
    return base::Error{message.starts_with(where) ? message.substr(where.size()) : message};
  }
  for (std::size_t i = 0; i < layout->programHeaders.size(); ++i) {
    const Elf64_Phdr& segment = layout->programHeaders[i];
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
    // Compares p_filesz and not p_memsz, since memory beyond the file's part is zero-filled and
    // needs no bytes there. Offset 4096 with 8192 bytes fails in a file of 10000, where only 5904
    // remain.
    if (!TableFits(segment.p_offset, segment.p_filesz, 1, layout->fileSize)) {
      return base::Error{std::string(segment.p_type == PT_LOAD ? "loadable segment " : "dynamic segment ") +
                   std::to_string(i) + " takes bytes " + std::to_string(segment.p_offset) + " to " +
                   std::to_string(segment.p_offset + segment.p_filesz) + ", beyond the file's " +
                   std::to_string(layout->fileSize) + " bytes: the file is cut short or damaged"};
    }
  }
  return {};
}

} // namespace runtime
