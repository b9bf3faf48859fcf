/*
 * File helpers for tests: reading, writing and listing files, and scratch folders that are removed
 * again. ScratchFolder makes its folder through MakeTempFolder and gives it to RemoveFolder when
 * destroyed. An empty path stands for a folder that could not be made; the constructor reports it
 * and RemoveFolder ignores it.
 */
#include "tests/support/TestFiles.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace testsupport {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file gives an empty string; nullopt is left for a file that cannot be opened.
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // Looks at the link itself, so a link whose target is gone still exists.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string MakeTempFolder(const std::string& tag) {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  const std::string pattern = ((ec ? std::filesystem::path("/tmp") : temp) / ("tolvarin-" + tag + "-XXXXXX")).string();
  // mkdtemp writes the final name over the X's, so it needs a writable, zero-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return {};
  // Resolves links in the temporary path, so the result is the folder's real path.
  const std::filesystem::path resolved = std::filesystem::canonical(name.data(), ec);
  return ec ? std::string(name.data()) : resolved.string();
}

void RemoveFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ignored;
  // A test may have taken the rights to list or change a folder away.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Links are passed over, because changing rights would reach their targets outside the folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    }
  }
  // The iteration covers only what is inside the folder, not the folder itself.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(folder, ignored);
}

ScratchFolder::ScratchFolder(const std::string& tag) : path_(MakeTempFolder(tag)) {
  EXPECT_FALSE(path_.empty()) << "cannot make a scratch folder for " << tag;
}

ScratchFolder::~ScratchFolder() { RemoveFolder(path_.string()); }

// Each run of other characters becomes one underscore, with none at either end: "a--b." gives
// "a_b".
std::string TestName(const std::string& text) {
  std::string name;
  for (const char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

} // namespace testsupport
