/*
 * Parses the version resource of the test module's resource file and checks its numbers and texts,
 * then feeds the parser shortened and damaged copies. The fixture extracts the resource's bytes
 * before each test, so a test changes its own copy and the offsets of the damage count from the
 * start of the version resource, not of the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/module/ResourceFile.h"
#include "runtime/module/Resources.h"
#include "runtime/module/VersionInfo.h"
#include "tests/runtime_module/TestFiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class VersionResource : public ::testing::Test {
protected:
  void SetUp() override {
    const auto found = runtime::FindResourceData(file, runtime::RT_VERSION_TYPE, 1);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test indexes into empty
    // data.
    ASSERT_FALSE(found.empty());
    data.assign(found.begin(), found.end());
  }

  const Bytes file = testfiles::ReadBytes(TEST_MODULE_RES);
  Bytes data;
};

TEST_F(VersionResource, ReadsNumbersAndTheTextsOfEveryTable) {
  auto info = runtime::ParseVersionResource(data);
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_EQ(runtime::FormatVersion(info->fileVersion), "1.2.3.4");
  EXPECT_EQ(runtime::FormatVersion(info->productVersion), "5.6.7.8");
  EXPECT_EQ(info->fileFlagsMask, 0x3Fu);
  EXPECT_EQ(info->fileOs, 0x40004u);
  EXPECT_EQ(info->fileType, 2u);
  std::vector<std::string> texts;
  for (const auto& text : info->texts) {
    texts.push_back(text.table + " " + text.key + "=" + text.value);
  }
  // The texts are expected table by table in the order stored, and a key with an empty value,
  // Comments, is kept.
  EXPECT_EQ(texts, (std::vector<std::string>{"040904e4 FileVersion=1, 2, 3, 4", "040904e4 InternalName=TestModule",
                                             "040904e4 Comments=", "040704e4 InternalName=Testmodul",
                                             "040704e4 Motto=Gr\u00fc\u00dfe"}));
  ASSERT_NE(info->Find("InternalName"), nullptr);
  // Both language tables hold InternalName; Find answers with the one from the first table.
  EXPECT_EQ(*info->Find("InternalName"), "TestModule");
  EXPECT_EQ(info->Find("ProductName"), nullptr);
}

TEST_F(VersionResource, RefusesEveryTruncationAndSurvivesEveryDamagedByte) {
  for (std::size_t size = 0; size < data.size(); ++size) {
    const Bytes prefix(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
    // The root block's length covers the whole resource, so it no longer fits once even the last
    // byte is missing.
    EXPECT_FALSE(runtime::ParseVersionResource(prefix)) << "size " << size;
  }
  for (std::size_t at = 0; at < data.size(); ++at) {
    // Some of these changes leave a readable resource, so the result is not checked; the parser
    // merely has to return.
    for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
      Bytes damaged = data;
      damaged[at] = value;
      (void)runtime::ParseVersionResource(damaged);
    }
  }
}

// One byte to overwrite, at an offset within the version resource, and a part of the error text it
// must cause.
struct Fault {
  const char* label;
  std::size_t at;
  std::uint8_t value;
  std::string message;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.label; }

class DamagedVersionResource : public VersionResource, public ::testing::WithParamInterface<Fault> {};

TEST_P(DamagedVersionResource, NamesTheFault) {
  Bytes damaged = data;
  // Lengths are 16-bit little-endian, so an odd offset hits the high byte: 0x7F at 93 makes the
  // first child at least 0x7F00 = 32512 bytes long. Setting byte 2 to 8 shrinks the value length
  // below the 52 bytes of VS_FIXEDFILEINFO, which fill 40 to 92.
  damaged[GetParam().at] = GetParam().value;
  auto info = runtime::ParseVersionResource(damaged);
  ASSERT_FALSE(info);
  EXPECT_NE(info.error().message.find(GetParam().message), std::string::npos) << info.error().message;
}

// Layout: wLength, wValueLength, wType at 0; "VS_VERSION_INFO" at 6; VS_FIXEDFILEINFO at 40;
// the first child (StringFileInfo) at 92.
INSTANTIATE_TEST_SUITE_P(
    VersionResourceFaults, DamagedVersionResource,
    ::testing::Values(Fault{"RootKey", 6, 'X', "root block is 'XS_VERSION_INFO'"},
                      Fault{"FixedInfoSignature", 40, 0, "holds no fixed file information"},
                      Fault{"FixedInfoTooShort", 2, 8, "holds no fixed file information"},
                      Fault{"ChildLongerThanItsParent", 93, 0x7F, "does not fit its parent"},
                      Fault{"RootLongerThanTheData", 1, 0x7F, "does not fit its parent"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
