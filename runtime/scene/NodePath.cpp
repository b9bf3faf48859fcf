#include "runtime/scene/NodePath.h"

namespace runtime {

std::string NodePath(const Node& node, std::string_view (*shown)(std::string_view)) {
  const auto nameOf = [shown](const Node& n) {
    const std::string_view name = n.Name();
    return shown ? shown(name) : name;
  };
  // Measured first, then filled from the end: each name is copied once, whatever the depth.
  std::size_t length = nameOf(node).size();
  for (const Node* up = node.Parent(); up != nullptr; up = up->Parent()) length += nameOf(*up).size() + 1;
  std::string path(length, '/');
  std::size_t end = length;
  for (const Node* n = &node; n != nullptr; n = n->Parent()) {
    const std::string_view name = nameOf(*n);
    end -= name.size();
    name.copy(path.data() + end, name.size());
    if (n->Parent() != nullptr) --end; // over the separator, written already
  }
  return path;
}

} // namespace runtime
