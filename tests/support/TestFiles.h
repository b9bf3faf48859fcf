#pragma once
// Files and folders as the tests look at them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

/// The whole content of a file; nullopt when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
/// Writes text to path, replacing it; a failure to write fails the test.
void WriteFile(const std::string& path, const std::string& text);
/// Whether anything is at path, a dangling link too.
bool Exists(const std::string& path);
/// The names in folder, sorted; "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& folder);

/// A new, empty folder $TMPDIR/tolvarin-<tag>-XXXXXX (TMPDIR unset: /tmp) of this process alone,
/// its path resolved so that paths the code under test reports compare equal; empty when it
/// cannot be made. The one way the tests make a scratch folder.
std::string MakeTempFolder(const std::string& tag);

/// Removes folder with everything in it, after giving the owner back the rights a test took away;
/// an empty or missing folder is no error.
void RemoveFolder(const std::string& folder);

/// A scratch folder for the life of the object (MakeTempFolder, then RemoveFolder); a folder that
/// cannot be made fails the test.
class ScratchFolder {
public:
  explicit ScratchFolder(const std::string& tag);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  /// The names in the folder, sorted.
  std::vector<std::string> Entries() const { return FolderEntries(path_.string()); }

private:
  std::filesystem::path path_;
};

/// text as a parameterised test's name: letters and digits kept, every other run of characters
/// one underscore ("scene.fbx" gives "scene_fbx").
std::string TestName(const std::string& text);

} // namespace testsupport
