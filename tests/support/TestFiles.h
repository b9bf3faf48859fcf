#pragma once
// Files and folders as the tests look at them.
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

/// A new, empty folder /tmp/tolvarin-<tag>-XXXXXX of this process alone; empty when it cannot be
/// made.
std::string MakeTempFolder(const std::string& tag);

/// Removes folder with everything in it; an empty or missing folder is no error.
void RemoveFolder(const std::string& folder);

/// text as a parameterised test's name: letters and digits kept, every other run of characters
/// one underscore ("scene.fbx" gives "scene_fbx").
std::string TestName(const std::string& text);

} // namespace testsupport
