// The loader's look at a module file before dlopen, on any bytes: ReadElfFileLayout and
// CheckSegmentsInFile read only within the file, whatever its headers claim. Checks besides the
// sanitizers: a file they pass has every loadable segment inside it. Nothing is loaded.
#include <elf.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/module/ElfFile.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One file for the run, removed when the process exits.
  static const struct ScratchFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tolvarin-fuzz-module-" + std::to_string(::getpid()) + ".dle");
    ~ScratchFile() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } scratch;
  const std::filesystem::path& file = scratch.path;
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  (void)runtime::ReadElfFileLayout(file, ".rsrc");
  if (runtime::CheckSegmentsInFile(file).ok()) {
    const auto layout = runtime::ReadElfFileLayout(file, std::nullopt);
    FUZZ_CHECK(layout.ok(), "the check passed a file whose layout does not read");
    for (const Elf64_Phdr& segment : layout->programHeaders) {
      if (segment.p_type != PT_LOAD) continue;
      FUZZ_CHECK(segment.p_offset <= size && segment.p_filesz <= size - segment.p_offset,
                 "a loadable segment at %llu of %llu bytes passed in a file of %zu",
                 static_cast<unsigned long long>(segment.p_offset), static_cast<unsigned long long>(segment.p_filesz), size);
    }
  }
  return 0;
}
