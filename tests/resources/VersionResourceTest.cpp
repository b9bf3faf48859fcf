/*
 * Parses version resource 1 from each source and checks its numeric versions and its strings,
 * which are stored separately and so can disagree.
 */
#include <gtest/gtest.h>

#include "runtime/module/Resources.h"
#include "runtime/module/VersionInfo.h"
#include "tests/resources/ResourceSource.h"

namespace {

class ModuleVersion : public ::testing::TestWithParam<restest::Source> {};

TEST_P(ModuleVersion, Is3_0_0_10WithTheModulesNames) {
  auto info = runtime::ParseVersionResource(GetParam().find(runtime::RT_VERSION_TYPE, 1));
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_EQ(runtime::FormatVersion(info->fileVersion), "3.0.0.10");
  EXPECT_EQ(runtime::FormatVersion(info->productVersion), "3.0.0.10");
  const std::pair<const char*, const char*> required[] = {
      {"FileVersion", "3, 0, 0, 10"},
      {"ProductVersion", "3, 0, 0, 10"},
      {"InternalName", "Tolvarin"},
      {"OriginalFilename", "Tolvarin.dle"},
  };
  // Exact values; the version strings use commas where FormatVersion gives dots. Find returns null
  // for a missing key, hence the ASSERT before the dereference.
  for (const auto& [key, value] : required) {
    ASSERT_NE(info->Find(key), nullptr) << key;
    EXPECT_EQ(*info->Find(key), value) << key;
  }
  // Only presence and non-empty text are required of these, so their wording can change without
  // touching the test.
  for (const char* key : {"CompanyName", "FileDescription", "LegalCopyright", "ProductName"}) {
    ASSERT_NE(info->Find(key), nullptr) << key;
    EXPECT_FALSE(info->Find(key)->empty()) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Resources, ModuleVersion, ::testing::ValuesIn(restest::Sources()),
                         [](const auto& info) { return info.param.label; });

} // namespace
