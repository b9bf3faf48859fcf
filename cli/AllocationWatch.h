#pragma once
// Seeing memory run out while the module works. The module answers a failed allocation with a
// plain failure and no message, so the tool watches for the failure itself.
#include <new>

namespace cli {

/// Notes every allocation through operator new that fails while the watch lives, in any thread:
/// operator new, its nothrow form (which the module and the host's key tables use) included,
/// calls the new handler before it gives up, and the watch's handler notes the failure and then
/// gives up as operator new would without one. Allocations by malloc and realloc that bypass
/// operator new are not seen. One watch at a time.
class AllocationWatch {
public:
  AllocationWatch();
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  /// Whether an allocation failed since the watch began.
  bool Failed() const;

private:
  std::new_handler previous;
};

} // namespace cli
