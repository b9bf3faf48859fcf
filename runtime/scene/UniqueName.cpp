/*
 * Gathers the names of the scene's nodes in one pass, then tests numbered candidates against that
 * set, so trying another number needs no further walk.
 */
#include "runtime/scene/UniqueName.h"

#include <unordered_set>

#include "runtime/scene/SceneGraph.h"

namespace runtime {

std::string MakeUniqueName(Scene& scene, std::string_view name) {
  std::unordered_set<std::string_view> taken;
  scene.ForEachNode([&taken](Node& n) {
    taken.insert(n.Name());
    return true;
  });
  if (!taken.contains(name)) return std::string(name);
  std::string_view base = name;
  while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.remove_suffix(1);
  if (base.empty()) base = name;
  std::string candidate;
  // Counting starts at 1 whatever number name had: with Cam01 and Cam03 taken, Cam03 gives Cam02.
  for (int n = 1;; ++n) {
    candidate.assign(base);
    if (n < 10) candidate += '0';
    candidate += std::to_string(n);
    if (!taken.contains(candidate)) return candidate;
  }
}

} // namespace runtime
