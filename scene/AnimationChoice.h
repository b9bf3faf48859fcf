#pragma once
// Which of a file's animations (glTF animations, FBX takes) play, for every format: the ones the
// user names, by name or by number, else all of them; and, where the file holds one take per
// object and action as `Object|Action` (what Blender's FBX export writes by default), the take
// of each object's own action.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"

namespace scene {

/// One animation of a file, as the choice sees it.
struct AnimationInfo {
  std::string name;                ///< empty when the file names none
  std::vector<std::string> nodes;  ///< the nodes (objects) it moves
  std::string otherName = {};      ///< a second name the file gives it, requested as name is; or empty
};

/// "'Walk', 'Fly'", or numbers for unnamed ones; the first eight and the count of the rest.
std::string AnimationList(std::span<const AnimationInfo> all);

/// The animations requested names, each by name (or other name) or else by its number from 0, in the order
/// given and without repeats. An Error names the first that matches none and lists the file's.
base::Result<std::vector<std::size_t>> NamedAnimations(std::span<const AnimationInfo> all,
                                                          std::span<const std::string> requested);

/// The animations that play when the user names none: all of them when no two move one node.
/// Otherwise, when each node is moved by takes named `Node|Action`, for each such node the one
/// whose action is `<Node>Action` (said in one line added to warnings); an Error where that is
/// not there or where the takes are not named so, naming the node, the takes and --animation.
base::Result<std::vector<std::size_t>> DefaultAnimations(std::span<const AnimationInfo> all,
                                                            std::vector<std::string>& warnings);

}  // namespace scene
