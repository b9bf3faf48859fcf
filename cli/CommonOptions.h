#pragma once
// Option values and options that more than one command has, for the per-command parsers
// (ExportArguments, ImportArguments, CamerasArguments, PlotArguments). Checks throw
// CLI::ValidationError naming the option and the value, which the parse turns into a usage error.
#include <filesystem>
#include <string>

#include "cli/Options.h"

namespace CLI {
class App;
}

namespace cli {

/// A whole number written as nothing but its digits (and a sign).
bool ParseWholeNumber(const std::string& text, int& out);

/// "START:END" as two integers, START not after END.
bool ParseFrameRange(const std::string& text, FrameRange& out, std::string& why);
/// "W:H" as width / height, both positive and finite.
bool ParseAspect(const std::string& text, double& out, std::string& why);

/// The texts of --fps, --aspect and --animation until FinishSceneOptions checks them.
struct SceneOptionTexts {
  std::string fps;
  std::string aspect;
};

/// Adds --fps (its default described by fpsDefault), --aspect (described by aspectHelp) and,
/// with animation, --animation (into options.animations, once per use) to a command that reads a scene.
void AddSceneOptions(CLI::App& command, SceneOptions& options, SceneOptionTexts& texts, const std::string& fpsDefault,
                     const std::string& aspectHelp, bool animation);

/// Checks --fps and --aspect as given and stores them in options.
void FinishSceneOptions(SceneOptions& options, const SceneOptionTexts& texts);

/// The extension a --format value names (".glb" for "glb" or ".GLB"), checked against the table of
/// formats written (or, with writing false, read).
std::string SceneFormatExtension(const std::string& format, bool writing);

/// Adds --format, the format of a scene read from standard input, to a command that reads one.
void AddInputFormatOption(CLI::App& command, std::string& format);
/// Checks a --format given for `scene` (it must be "-") and stores its extension in options;
/// throws CLI::ValidationError naming the fault.
void CheckInputFormat(SceneOptions& options, const std::string& format, const std::filesystem::path& scene);

/// The --fps default of a command that reads a scene's key times.
inline constexpr const char* kSceneFpsDefault = "chosen from the scene's key times, else 30";

} // namespace cli
