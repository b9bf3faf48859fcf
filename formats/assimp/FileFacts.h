#pragma once
// What assimp 5.2.5 drops from a file and a camera reader needs, read from the file's bytes
// (FbxRecords.h walks them): for FBX the time span of each take (assimp moves every take to start
// at 0) and the nodes it animates, each camera's lens as its attribute, the file's property
// template and the format's defaults state it, the curves of an animated lens, the scene's time
// mode and span; and whether a Collada file animates a camera's field of view.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"
#include "scene/CameraLens.h"
#include "scene/FrameRate.h"

namespace assimp {

/// FBX time: 46186158000 units a second.
inline constexpr double kFbxTimePerSecond = 46186158000.0;

/// An FBX AnimationStack (a take) as the file has it.
struct FbxTake {
  std::string name;                  ///< as assimp names the animation ("Scene", not "AnimStack::Scene")
  std::optional<long long> localStart; ///< FBX time, when the take states it
  std::optional<long long> localStop;
  std::vector<std::string> nodes;    ///< the models its curves move, by name, in file order
};

/// One animation curve of a camera's lens in one take.
struct FbxLensCurve {
  std::string take;
  std::string property;           ///< "FocalLength", "FieldOfView", "FieldOfViewX", "FieldOfViewY"
  std::vector<long long> times;   ///< FBX time, never decreasing
  std::vector<double> values;     ///< as the file states them: millimetres or degrees
};

/// One camera attribute and the model it is on.
struct FbxCamera {
  std::string node;               ///< the model's name, as assimp names the node
  /// Everything but the orthographic size, which is orthoZoom below (file units).
  scene::LensStatement lens;
  int apertureMode = 2;           ///< 0 both angles, 1 horizontal, 2 vertical, 3 focal length
  /// The orthographic view's width along the film's width, in file units: the stated OrthoZoom
  /// times 30 units, the width a zoom of 1 shows (in a file Blender made, 100 units).
  double orthoExtent = 30.0;
  /// The lens properties that neither the camera nor the file's template states (the format's
  /// defaults were taken), for one warning.
  std::vector<std::string> unstated;
  std::vector<FbxLensCurve> curves;
};

/// The scene-wide facts of an FBX file.
struct FbxFacts {
  std::vector<FbxTake> takes;    ///< in file order
  std::vector<FbxCamera> cameras;
  /// GlobalSettings' TimeMode as a rate (CustomFrameRate for the custom mode); nothing when the
  /// file states none. rateNote says why a stated mode gave no rate the host keeps.
  std::optional<scene::FrameRate> rate;
  std::string rateNote;
  std::optional<long long> spanStart, spanStop;  ///< GlobalSettings' TimeSpanStart/Stop, FBX time
  /// Each model's parent model, by name ("" for a root), for the takes' ancestors.
  std::vector<std::pair<std::string, std::string>> parents;
  /// The file as assimp is to read it, its compressed arrays stored inflated (fbx::Document's
  /// inflated copy); empty where assimp reads the file itself.
  std::span<const std::uint8_t> forAssimp;
  std::shared_ptr<const std::uint8_t[]> forAssimpOwner;
};

/// The facts of an FBX file (binary or ASCII). Errors for what must not reach assimp or the host
/// as a silent still camera: an array whose data does not hold its count (naming the node and the
/// track for a curve), a curve whose key times run backwards or whose values and times differ in
/// number, nesting no writer makes. A file that is not FBX or is cut short gives what fits.
base::Result<FbxFacts> ReadFbxFacts(std::span<const std::uint8_t> file);

/// The takes of an FBX file, in file order; empty when its facts cannot be read.
std::vector<FbxTake> ReadFbxTakes(std::span<const std::uint8_t> file);

/// Whether an FBX file holds an animation curve node for a camera's focal length or field of view.
bool FbxAnimatesFieldOfView(std::span<const std::uint8_t> file);

/// Whether a Collada file animates a camera's xfov or yfov.
bool ColladaAnimatesFieldOfView(std::span<const std::uint8_t> file);

} // namespace assimp
