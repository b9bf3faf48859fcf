/*
 * Registers temporary files for the signal handlers: a slot passes from kFree through kFilling to
 * kArmed, and Release returns it to kFree.
 */
#include "base/TemporarySlots.h"

#include <cstring>
#include <string>

namespace base {
namespace detail {

Slot temporarySlots[RegisteredTemporary::kTemporarySlots];

} // namespace detail

RegisteredTemporary::RegisteredTemporary(const std::filesystem::path& file) {
  const std::string& text = file.native();
  if (text.size() >= PATH_MAX) return;
  for (int i = 0; i < kTemporarySlots; ++i) {
    detail::Slot& candidate = detail::temporarySlots[i];
    int expected = detail::kFree;
    if (!candidate.state.compare_exchange_strong(expected, detail::kFilling, std::memory_order_acquire)) continue;
    // The size check leaves room for the terminating null that unlink needs.
    std::memcpy(candidate.path, text.c_str(), text.size() + 1);
    candidate.state.store(detail::kArmed, std::memory_order_release);
    slot = i;
    return;
  }
}

void RegisteredTemporary::Release() {
  if (slot < 0) return;
  detail::temporarySlots[slot].state.store(detail::kFree, std::memory_order_release);
  // Forgetting the slot keeps the destructor from freeing an entry that another file has since
  // taken.
  slot = -1;
}

} // namespace base
