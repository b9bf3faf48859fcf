#pragma once
// What a Collada file states that assimp 5.2.5 drops, garbles or reads too slowly, read from the
// file's XML directly: every camera's optics (assimp skips the optics of a camera without a
// `name` attribute and ignores orthographic views), the file's unit (assimp takes a unit of 0 or
// below as it is), and the whole of <library_animations> (assimp takes seconds per ten thousand
// keys and gives no camera animation). assimp still reads the rest, from a copy of the file
// without its animations.
//
// The XML is untrusted: pugixml reads it from memory, expands no entity beyond XML's five
// predefined ones and the numeric references, and never opens a file or a URL (it has no way to:
// a DOCTYPE, with any external entity it names, is skipped unread). Every count in the file is
// checked against the data it describes before it sizes anything.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"
#include "scene/CameraLens.h"

namespace assimp {

/// One camera on one node.
struct ColladaCamera {
  std::string node;      ///< the node's name as assimp gives it (its id, else its sid, else assimp's own)
  std::string cameraId;  ///< the <camera> it instances
  scene::LensStatement lens;  ///< sizes in the file's units: multiply by ColladaFacts::metre
};

/// How keys are joined, as the host can play them.
enum class ColladaInterpolation { Linear, Step };

/// A node's local transform (the product of its transform elements) at each key time of every
/// channel that animates it.
struct ColladaNodeAnimation {
  std::string node;                ///< as assimp names it
  std::string label;               ///< "animation 'FlyCam'": the top-level animation, for messages
  ColladaInterpolation interpolation = ColladaInterpolation::Linear;
  std::vector<double> times;       ///< seconds, strictly increasing
  std::vector<std::array<float, 16>> matrices;  ///< per time, row by row, translation in 3, 7, 11
};

/// A camera's xfov or yfov over time.
struct ColladaFovAnimation {
  std::string cameraId;
  bool vertical = false;           ///< yfov; else xfov
  std::string label;               ///< "animation 'FlyCam', channel 'FlyCam-camera/xfov'"
  ColladaInterpolation interpolation = ColladaInterpolation::Linear;
  std::vector<double> times;       ///< seconds, strictly increasing
  std::vector<double> degrees;
};

struct ColladaFacts {
  double metre = 1.0;              ///< metres per unit of the file (<unit meter>)
  std::string authoringTool;       ///< <asset><contributor><authoring_tool>, as the file has it
  std::vector<ColladaCamera> cameras;
  std::vector<ColladaNodeAnimation> nodes;
  std::vector<ColladaFovAnimation> fovs;
  /// Things read but not applied (a channel on a material), for the scene's warnings.
  std::vector<std::string> warnings;
  /// The file for assimp: without the content of its <library_animations>, or empty to give
  /// assimp the file as it is (it has none).
  std::vector<std::uint8_t> forAssimp;

  /// The camera on the node assimp names so, or null.
  const ColladaCamera* CameraOn(const std::string& node) const {
    for (const ColladaCamera& c : cameras) {
      if (c.node == node) return &c;
    }
    return nullptr;
  }
};

/// The facts of a Collada file, playing every animation, or only the top-level <animation>s that
/// `animations` name (by id or name, else by number from 0). Errors name what is wrong and the
/// offending value: XML that is not well-formed (with the byte offset), a unit that is not a
/// positive length, a channel whose key times do not increase or whose sources do not hold a
/// value per key, two channels on one value, an animation that is not in the file.
base::Result<ColladaFacts> ReadColladaFacts(std::span<const std::uint8_t> file,
                                            std::span<const std::string> animations);

}  // namespace assimp
