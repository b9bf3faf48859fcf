/*
 * Issues instance handles and keeps a map from each one to its module's image, with one mutex
 * around every access. A handle is a counter value cast to the handle type, so a lookup compares
 * numbers and an unknown handle is simply not found.
 */
#include "runtime/module/ModuleRegistry.h"

#include <map>
#include <mutex>

namespace runtime {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::uintptr_t, ModuleImage> images;
  // Handles are multiples of 64 KiB, as module bases are, and never reused.
  std::uintptr_t next = std::uintptr_t{0x100} << 16;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::uintptr_t Key(HINSTANCE instance) { return reinterpret_cast<std::uintptr_t>(instance); }

} // namespace

HINSTANCE RegisterModuleImage(ModuleImage image) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const std::uintptr_t key = registry.next;
  // The first handle is 0x1000000, the second 0x1010000.
  registry.next += std::uintptr_t{1} << 16;
  registry.images.emplace(key, std::move(image));
  return reinterpret_cast<HINSTANCE>(key);
}

void UnregisterModuleImage(HINSTANCE instance) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.images.erase(Key(instance));
}

std::optional<ModuleImage> FindModuleImage(HINSTANCE instance) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const auto found = registry.images.find(Key(instance));
  if (found == registry.images.end()) {
    return std::nullopt;
  }
  // Returns a copy made under the lock, so a later unregistration cannot leave the caller with a
  // dangling reference.
  return found->second;
}

} // namespace runtime
