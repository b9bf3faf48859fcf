#pragma once
// What the command line asked for, after parsing.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/FrameRange.h"
#include "scene/CameraFov.h"
#include "scene/FrameRate.h"

namespace cli {

/// Exit statuses: the operation gave 1, gave 0 (or the tool could not do its part), or the
/// command line itself is wrong.
enum ExitCode : int { kSuccess = 0, kFailure = 1, kUsage = 2 };

/// How a file argument names standard input or output.
inline constexpr const char* kStandardStream = "-";
inline bool IsStandardStream(const std::filesystem::path& file) { return file == kStandardStream; }

using base::FrameRange;

/// Options every command that reads a scene file shares.
struct SceneOptions {
  std::optional<scene::FrameRate> framesPerSecond;
  std::vector<std::string> animations;  ///< --animation, each time it is given
  double aspect = scene::kDefaultAspect;
  /// --aspect was given (else aspect is the 4:3 default, assumed).
  bool aspectGiven = false;
  /// The extension (".chan") of the format of a scene read from standard input, for a format
  /// whose bytes do not show it; empty: the bytes decide.
  std::string inputFormat;
  /// The command takes --format for a scene from standard input (import's names its output).
  bool takesInputFormat = false;
  /// Read the meshes' triangles too (formats::ReadOptions::meshes): only a plot draws them.
  bool meshes = false;
};

struct ExportOptions {
  /// "-": standard input.
  std::filesystem::path scene;
  /// "-": standard output.
  std::filesystem::path script;
  /// A name, a path as `cameras` prints it, or "#N".
  std::optional<std::string> camera;
  std::optional<FrameRange> frames;
  bool classic = false;
  bool noFocalLength = false;
  /// The person operates the dialog on the terminal, starting from what the flags set.
  bool dialog = false;
  SceneOptions sceneOptions;
};

struct ImportOptions {
  /// "-": standard input.
  std::filesystem::path script;
  /// "-": standard output, in the format of `format`.
  std::filesystem::path output;
  /// The extension (".glb") of the format written to standard output.
  std::optional<std::string> format;
  /// "-": standard input.
  std::optional<std::filesystem::path> baseScene;
  std::optional<std::string> name;
  /// The frame of the script's first data line: the module keys line k at frame k, and the
  /// written scene has it at frame k + startFrame.
  int startFrame = 0;
  /// The person operates the dialog on the terminal, starting from what the flags set.
  bool dialog = false;
  SceneOptions sceneOptions;
};

struct CamerasOptions {
  /// "-": standard input.
  std::filesystem::path scene;
  bool json = false;
  SceneOptions sceneOptions;
};

/// Options of the whole tool.
struct GlobalOptions {
  bool quiet = false;
  /// The module file; Tolvarin.dle beside the executable (or in ../lib/tolvarin) when not given.
  std::optional<std::filesystem::path> module;
};

} // namespace cli
