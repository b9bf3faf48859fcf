#pragma once
// What assimp 5.2.5 drops from a file and a camera reader needs, read from the file's bytes: the
// time span of each FBX take (assimp moves every take to start at 0), and whether the file
// animates a camera's field of view (assimp keeps one static value). Both read untrusted bytes:
// every offset is checked against the buffer, nothing is allocated per byte, and the walk stops
// at the first record that does not fit.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace assimp {

/// FBX time: 46186158000 units a second.
inline constexpr double kFbxTimePerSecond = 46186158000.0;

/// An FBX AnimationStack (a take) as the file has it.
struct FbxTake {
  std::string name;                  ///< as assimp names the animation ("Scene", not "AnimStack::Scene")
  std::optional<long long> localStart; ///< FBX time, when the take states it
  std::optional<long long> localStop;
};

/// The takes of an FBX file (binary or ASCII), in file order. Empty for a file that is not FBX or
/// whose Objects section cannot be walked.
std::vector<FbxTake> ReadFbxTakes(std::span<const std::uint8_t> file);

/// Whether an FBX file holds an animation curve node for a camera's focal length or field of view.
bool FbxAnimatesFieldOfView(std::span<const std::uint8_t> file);

/// Whether a Collada file animates a camera's xfov or yfov.
bool ColladaAnimatesFieldOfView(std::span<const std::uint8_t> file);

} // namespace assimp
