/*
 * Each case takes the bytes of the good test module, alters ELF or resource headers in memory,
 * writes the result to a scratch folder and opens it with runtime::Module::Open. The open must
 * succeed in each case, while the dialog and version lookups find nothing. An ElfEdit refers to
 * the caller's buffer, so whatever a Damage's apply function puts there is what gets written and
 * loaded. A final test sends an unaltered copy down the same path, which shows that copying alone
 * does not lose the resources.
 */
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"
#include "runtime/module/Module.h"
#include "runtime/module/Resources.h"
#include "runtime/module/VersionInfo.h"
#include "tests/runtime_module/Probe.h"
#include "tests/runtime_module/TestFiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes out, because an offset into a byte vector need not be aligned for T. Nothing
// checks the range: at + sizeof(T) must not exceed b.size().
template <class T>
T Get(const Bytes& b, std::size_t at) {
  T value;
  std::memcpy(&value, b.data() + at, sizeof value);
  return value;
}

template <class T>
void Put(Bytes& b, std::size_t at, const T& value) {
  std::memcpy(b.data() + at, &value, sizeof value);
}

/// Edits of a copy of the test module's ELF file.
struct ElfEdit {
  Bytes& file;

  // Reads the header afresh on each call and returns a copy, so a change takes effect only once it
  // is Put back at offset 0.
  Elf64_Ehdr Header() const { return Get<Elf64_Ehdr>(file, 0); }
  std::size_t SectionAt(std::size_t index) const { return Header().e_shoff + index * sizeof(Elf64_Shdr); }
  Elf64_Shdr Section(std::size_t index) const { return Get<Elf64_Shdr>(file, SectionAt(index)); }
  /// Offset in the file of the section header of .rsrc.
  std::size_t ResourceSectionAt() const {
    // e_shstrndx selects the section holding the section names; each sh_name is an offset into
    // that section's data. A damage that alters these header fields must therefore do its lookups
    // first.
    const Elf64_Shdr names = Section(Header().e_shstrndx);
    for (std::size_t i = 0; i < Header().e_shnum; ++i) {
      if (std::strcmp(reinterpret_cast<const char*>(file.data() + names.sh_offset + Section(i).sh_name), ".rsrc") == 0) {
        return SectionAt(i);
      }
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, hence the return value
    // after it.
    ADD_FAILURE() << "the test module has no .rsrc section";
    return 0;
  }
  Elf64_Shdr ResourceSection() const { return Get<Elf64_Shdr>(file, ResourceSectionAt()); }
  void SetResourceSection(const Elf64_Shdr& section) { Put(file, ResourceSectionAt(), section); }
};

struct Damage {
  const char* label;
  std::function<void(ElfEdit&)> apply;
  /// Expected within Module::ResourceProblem(); "" when the module's resources are located.
  std::string problem;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.label; }

class DamagedModule : public ::testing::TestWithParam<Damage> {
protected:
  testsupport::ScratchFolder scratch{"damaged-module"};
};

TEST_P(DamagedModule, LoadsWithoutResourcesAndWithoutCrashing) {
  Bytes file = testfiles::ReadBytes(TEST_MODULE_GOOD);
  ElfEdit edit{file};
  GetParam().apply(edit);
  const auto path = scratch / (std::string(GetParam().label) + ".so");
  testfiles::WriteBytes(path, file);

  auto module = runtime::Module::Open(path);
  ASSERT_TRUE(module) << module.error().message;
  // A missing section and a section with unusable contents both count as no problem, so the text
  // must be exactly empty there. Other cases need only contain the expected phrase.
  if (GetParam().problem.empty()) {
    EXPECT_EQ(module->ResourceProblem(), "");
  } else {
    EXPECT_NE(module->ResourceProblem().find(GetParam().problem), std::string::npos) << module->ResourceProblem();
  }
  EXPECT_TRUE(runtime::FindModuleResource(module->Instance(), runtime::RT_DIALOG_TYPE, 200).empty());
  EXPECT_FALSE(runtime::ReadModuleVersion(module->Instance()));
  probe::Take();
}

INSTANTIATE_TEST_SUITE_P(
    ModuleFileFaults, DamagedModule,
    ::testing::Values(
        Damage{"SectionRenamed",
               [](ElfEdit& e) {
                 const Elf64_Shdr names = e.Section(e.Header().e_shstrndx);
                 // ".rsrc" fills bytes 0 to 4 of its name, so byte 5 is the terminator.
                 // Overwriting it makes the name run on into the text that follows, and the
                 // comparison with ".rsrc" fails.
                 e.file[names.sh_offset + e.ResourceSection().sh_name + 5] = 'x';
               },
               ""},
        Damage{"SectionTableBeyondTheEnd",
               [](ElfEdit& e) {
                 Elf64_Ehdr h = e.Header();
                 // The dynamic loader maps a module by its program headers, so the file still
                 // loads with an unusable section table.
                 h.e_shoff = e.file.size() + 4096;
                 Put(e.file, 0, h);
               },
               "section header table lies outside the file"},
        Damage{"NameTableIndexOutOfRange",
               [](ElfEdit& e) {
                 Elf64_Ehdr h = e.Header();
                 h.e_shstrndx = static_cast<Elf64_Half>(h.e_shnum + 5);
                 Put(e.file, 0, h);
               },
               "section name table index"},
        Damage{"SectionLargerThanItsSegment",
               [](ElfEdit& e) {
                 Elf64_Shdr s = e.ResourceSection();
                 s.sh_size = std::uint64_t{1} << 40;
                 e.SetResourceSection(s);
               },
               "lies outside the loaded image"},
        Damage{"SectionAddressWrapsAround",
               [](ElfEdit& e) {
                 Elf64_Shdr s = e.ResourceSection();
                 // This is 2^64 - 9, so adding a section size of 9 gives 0. An end computed
                 // without regard to overflow would look like a low, valid address.
                 s.sh_addr = ~std::uint64_t{0} - 8;
                 e.SetResourceSection(s);
               },
               "lies outside the loaded image"},
        Damage{"SectionWithoutFileContents",
               [](ElfEdit& e) {
                 Elf64_Shdr s = e.ResourceSection();
                 // SHT_NOBITS marks a section that takes no space in the file, as .bss does.
                 s.sh_type = SHT_NOBITS;
                 e.SetResourceSection(s);
               },
               "is not loaded with the file's contents"},
        // The section then shows the ELF header, which is no resource file.
        Damage{"SectionMovedOntoTheElfHeader",
               [](ElfEdit& e) {
                 Elf64_Shdr s = e.ResourceSection();
                 s.sh_addr = 0;
                 e.SetResourceSection(s);
               },
               ""},
        Damage{"ResourceHeaderSizeBeyondTheSection",
               [](ElfEdit& e) { Put(e.file, e.ResourceSection().sh_offset + 32 + 4, std::uint32_t{0xFFFFFFF0}); },
               ""}),
    [](const auto& info) { return std::string(info.param.label); });

// The control for the cases above: the same dialog and version lookups must succeed when no byte
// has changed.
TEST(UndamagedCopy, FindsItsResources) {
  testsupport::ScratchFolder scratch{"undamaged-module"};
  const auto path = scratch / "copy.so";
  testfiles::WriteBytes(path, testfiles::ReadBytes(TEST_MODULE_GOOD));
  auto module = runtime::Module::Open(path);
  ASSERT_TRUE(module) << module.error().message;
  EXPECT_FALSE(runtime::FindModuleResource(module->Instance(), runtime::RT_DIALOG_TYPE, 200).empty());
  EXPECT_TRUE(runtime::ReadModuleVersion(module->Instance()));
  probe::Take();
}

} // namespace
