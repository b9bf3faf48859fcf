#pragma once
// Small glTF scenes for the tests, written as JSON with their data in a data URI.
#include <string>
#include <vector>

namespace clitest {

/// A node of a fixture scene.
struct FixtureNode {
  std::string name;
  int parent = -1;          ///< index of the parent in the list; -1 for a root
  std::string camera;       ///< "perspective", "orthographic", or empty for no camera
};

/// The scene's JSON: the nodes in order (a parent before its children); when animatedNode >= 0,
/// one animation that moves that node along X with a key at each of keyTimes (seconds).
std::string FixtureGltf(const std::vector<FixtureNode>& nodes, int animatedNode = -1,
                        const std::vector<float>& keyTimes = {});

} // namespace clitest
