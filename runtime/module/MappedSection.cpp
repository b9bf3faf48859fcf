/*
 * Finds the bytes of a named section inside an object that dlopen has already mapped. The address
 * comes from the file on disk, and is used only once the file's program headers equal those the
 * dynamic loader holds and the range lies in a readable segment. The result is a view of the
 * mapping, not a copy.
 */
#include "runtime/module/MappedSection.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "runtime/module/ElfFile.h"

namespace runtime {
namespace {

/// The program headers that the dynamic loader holds for one loaded object.
struct LoadedHeaders {
  const link_map* object = nullptr;
  const ElfW(Phdr)* headers = nullptr;
  ElfW(Half) count = 0;
};

// Called by dl_iterate_phdr for each loaded object; a nonzero return ends the walk. Without a
// match `headers` stays null, which the caller tests.
int MatchLoadedObject(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<LoadedHeaders*>(data);
  if (info->dlpi_addr == search->object->l_addr && info->dlpi_name != nullptr &&
      std::strcmp(info->dlpi_name, search->object->l_name) == 0) {
    search->headers = info->dlpi_phdr;
    search->count = info->dlpi_phnum;
    return 1;
  }
  return 0;
}

// Subtracts instead of adding, so no sum can wrap. For a segment at 0x1000 with 0x500 file bytes,
// address 0x1400 allows a size up to 0x100.
bool WithinReadableSegment(const LoadedHeaders& loaded, const ElfSectionRange& range) {
  for (ElfW(Half) i = 0; i < loaded.count; ++i) {
    const ElfW(Phdr)& segment = loaded.headers[i];
    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_R) != 0 && range.address >= segment.p_vaddr &&
        range.address - segment.p_vaddr <= segment.p_filesz &&
        range.size <= segment.p_filesz - (range.address - segment.p_vaddr)) {
      return true;
    }
  }
  return false;
}

} // namespace

base::Result<std::span<const std::uint8_t>> MappedSection(void* handle, std::string_view name) {
  link_map* object = nullptr;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &object) != 0 || object == nullptr || object->l_name == nullptr) {
    const char* why = ::dlerror();
    return base::Error{std::string("the loaded module cannot be identified: ") + (why ? why : "no link map")};
  }
  auto layout = ReadElfFileLayout(object->l_name, name);
  if (!layout) {
    return base::Error{layout.error().message};
  }
  LoadedHeaders loaded{object};
  ::dl_iterate_phdr(MatchLoadedObject, &loaded);
  const std::string where = "module file '" + std::string(object->l_name) + "': ";
  if (loaded.headers == nullptr) {
    return base::Error{where + "not among the loaded objects"};
  }
  // The counts are compared first, so that memcmp stays within both tables.
  if (loaded.count != layout->programHeaders.size() ||
      std::memcmp(loaded.headers, layout->programHeaders.data(), loaded.count * sizeof(ElfW(Phdr))) != 0) {
    return base::Error{where + "no longer matches the loaded image"};
  }
  if (!layout->section) {
    return std::span<const std::uint8_t>{};
  }
  if (!WithinReadableSegment(loaded, *layout->section)) {
    return base::Error{where + "section " + std::string(name) + " lies outside the loaded image"};
  }
  // Section addresses are relative to the load base, which l_addr supplies.
  const auto* begin = reinterpret_cast<const std::uint8_t*>(object->l_addr + layout->section->address);
  return std::span<const std::uint8_t>(begin, static_cast<std::size_t>(layout->section->size));
}

} // namespace runtime
