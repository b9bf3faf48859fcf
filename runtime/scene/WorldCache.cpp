#include "runtime/scene/WorldCache.h"

#include <bit>
#include <type_traits>

namespace runtime {
namespace {

static_assert(std::is_trivially_copyable_v<Matrix3> && sizeof(Matrix3) % sizeof(std::uint32_t) == 0);
using MatrixWords = std::array<std::uint32_t, sizeof(Matrix3) / sizeof(std::uint32_t)>;

std::atomic<std::uint64_t> revisionCount{1};
std::atomic<std::uint64_t> nodeSerials{0};

} // namespace

std::uint64_t SceneRevision() { return revisionCount.load(std::memory_order_acquire); }

void NoteSceneChange() { revisionCount.fetch_add(1, std::memory_order_acq_rel); }

std::uint64_t NewNodeSerial() { return nodeSerials.fetch_add(1, std::memory_order_relaxed) + 1; }

bool StillWorld::Find(std::uint64_t wanted, Matrix3& world) const {
  const std::uint32_t before = sequence.load(std::memory_order_acquire);
  if ((before & 1u) != 0 || revision.load(std::memory_order_acquire) != wanted) return false;
  // Acquiring loads: the sequence is read again after them, and a word that a store in progress
  // wrote makes that store's odd sequence visible, so it shows as a changed sequence.
  MatrixWords bits;
  for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = words[i].load(std::memory_order_acquire);
  if (sequence.load(std::memory_order_relaxed) != before) return false;
  world = std::bit_cast<Matrix3>(bits);
  return true;
}

void StillWorld::Store(std::uint64_t newRevision, const Matrix3& world) {
  std::uint32_t current = sequence.load(std::memory_order_relaxed);
  if ((current & 1u) != 0 || !sequence.compare_exchange_strong(current, current + 1, std::memory_order_relaxed)) {
    return; // another store is in progress
  }
  // Releasing stores: whoever reads one of them sees the odd sequence too.
  const MatrixWords bits = std::bit_cast<MatrixWords>(world);
  for (std::size_t i = 0; i < bits.size(); ++i) words[i].store(bits[i], std::memory_order_release);
  revision.store(newRevision, std::memory_order_release);
  sequence.store(current + 2, std::memory_order_release);
}

RecentWorlds& RecentWorlds::OfThisThread() {
  thread_local RecentWorlds table;
  return table;
}

bool RecentWorlds::Find(std::uint64_t node, std::uint64_t revision, TimeValue t, Matrix3& world) const {
  const Entry& e = entries[node & (kSlots - 1)];
  if (e.node != node || e.revision != revision || e.time != t) return false;
  world = e.world;
  return true;
}

void RecentWorlds::Store(std::uint64_t node, std::uint64_t revision, TimeValue t, const Matrix3& world) {
  entries[node & (kSlots - 1)] = {node, revision, t, world};
}

} // namespace runtime
