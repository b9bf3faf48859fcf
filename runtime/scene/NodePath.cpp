#include "runtime/scene/NodePath.h"

namespace runtime {

std::string NodePath(const Node& node) {
  // Measured first, then filled from the end: each name is copied once, whatever the depth.
  std::size_t length = node.Name().size();
  for (const Node* up = node.Parent(); up != nullptr; up = up->Parent()) length += up->Name().size() + 1;
  std::string path(length, '/');
  std::size_t end = length;
  for (const Node* n = &node; n != nullptr; n = n->Parent()) {
    const std::string& name = n->Name();
    end -= name.size();
    name.copy(path.data() + end, name.size());
    if (n->Parent() != nullptr) --end; // over the separator, written already
  }
  return path;
}

} // namespace runtime
