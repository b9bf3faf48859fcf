#pragma once
// A node's place in its scene as text.
#include <string>
#include <string_view>

#include "runtime/scene/Node.h"

namespace runtime {

/// The names from the top of the node's hierarchy down to the node, joined by '/' ("Rig/Camera01").
/// The scene root is not part of it; a name that holds '/' is not escaped. Linear in the length of
/// the result and the depth of the node. With shown, each name as shown(name) gives it.
std::string NodePath(const Node& node, std::string_view (*shown)(std::string_view) = nullptr);

} // namespace runtime
