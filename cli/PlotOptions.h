#pragma once
// What `tolvarin plot` was asked for, after parsing.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/Options.h"

namespace cli {

struct PlotOptions {
  /// A scene file, or a 4.0-dialect script (told apart by the script's header line).
  std::filesystem::path input;
  /// The picture: .svg, .pdf or .png.
  std::filesystem::path output;
  /// The scene camera to draw (default: the first, as the export's dialog preselects it).
  std::optional<std::string> camera;
  std::optional<FrameRange> frames;
  /// Frames between view-direction ticks; 0: a round step that gives about 40 ticks.
  int tickEvery = 0;
  /// The page; nullopt for the output format's default (plot::DefaultPageSize).
  std::optional<int> width;
  std::optional<int> height;
  /// Pictures from the camera spread over the flight; replaced by viewFrames when that is given.
  int views = 4;
  std::vector<int> viewFrames;
  /// The scene whose meshes are the ground, instead of the input's own.
  std::optional<std::filesystem::path> terrain;
  SceneOptions sceneOptions;
};

} // namespace cli
