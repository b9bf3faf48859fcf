#pragma once
// What the command line asked for, after parsing.
#include <filesystem>
#include <optional>
#include <string>

namespace cli {

/// Exit statuses: the operation gave 1, gave 0 (or the tool could not do its part), or the
/// command line itself is wrong.
enum ExitCode : int { kSuccess = 0, kFailure = 1, kUsage = 2 };

/// An explicit frame range, both ends included.
struct FrameRange {
  int start = 0;
  int end = 0;
};

/// Options every command that reads a scene file shares.
struct SceneOptions {
  std::optional<int> framesPerSecond;
  std::optional<std::string> animation;
  double aspect = 4.0 / 3.0;
  /// Read the meshes' triangles too (formats::ReadOptions::meshes): only a plot draws them.
  bool meshes = false;
};

struct ExportOptions {
  std::filesystem::path scene;
  std::filesystem::path script;
  std::optional<std::string> camera;
  std::optional<FrameRange> frames;
  bool classic = false;
  bool noFocalLength = false;
  /// The person operates the dialog on the terminal, starting from what the flags set.
  bool dialog = false;
  SceneOptions sceneOptions;
};

struct ImportOptions {
  std::filesystem::path script;
  std::filesystem::path output;
  std::optional<std::filesystem::path> baseScene;
  std::optional<std::string> name;
  /// The person operates the dialog on the terminal, starting from what the flags set.
  bool dialog = false;
  SceneOptions sceneOptions;
};

struct CamerasOptions {
  std::filesystem::path scene;
  SceneOptions sceneOptions;
};

/// Options of the whole tool.
struct GlobalOptions {
  bool quiet = false;
  /// The module file; Tolvarin.dle beside the executable when not given.
  std::optional<std::filesystem::path> module;
};

} // namespace cli
