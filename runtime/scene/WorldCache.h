#pragma once
// What nodes remember of their world transforms, so that a sample costs only the moving part of
// its chain of ancestors: the transform of a node that never moves (its own transform controller
// and every ancestor's are constant), kept in the node; and the transforms each thread evaluated
// last, kept per thread.
//
// Everything kept is valid for one scene revision: a process-wide count that every change a world
// transform can depend on moves on (a controller's keys or constant value, a node's transform
// controller or sub-controllers, a node's parent). Comparing revisions costs one load, whatever
// the depth of the hierarchy; the price is that a change anywhere, in any scene, drops it all.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/geometry/Matrix3.h"
#include "host/sdk/Types.h"

namespace runtime {

/// The current scene revision (never 0).
std::uint64_t SceneRevision();
/// Moves the scene revision on: every cached world transform is stale from then on. Called by
/// every change of what a world transform depends on; a controller of another kind than the
/// runtime's must call it when what its Evaluate gives changes.
void NoteSceneChange();

/// The world transform of a node that never moves. Written once per revision by the first
/// evaluation that needs it and read by every later one, on any thread: the entry is a sequence
/// lock over atomic fields, so a reader never sees a half-written entry (it sees a miss), a store
/// that finds another in progress is dropped, nothing blocks and nothing is a data race.
class StillWorld {
public:
  /// True and world set when the entry holds the transform for revision.
  bool Find(std::uint64_t revision, Matrix3& world) const;
  void Store(std::uint64_t revision, const Matrix3& world);

private:
  // Even while no store is in progress; a store makes it odd, writes, and makes it even again.
  mutable std::atomic<std::uint32_t> sequence{0};
  std::atomic<std::uint64_t> revision{0}; // 0: empty
  // The matrix's bytes, its identity flags included.
  static constexpr std::size_t kWords = sizeof(Matrix3) / sizeof(std::uint32_t);
  std::array<std::atomic<std::uint32_t>, kWords> words{};
};

/// The world transforms that the calling thread evaluated last: per node (by its serial number,
/// which no other node ever has), the latest time. Threads that sample one flight at different
/// times share nothing, so they do not contend; queries of one thread at one time (several
/// cameras on one rig, a listing of every node) find the ancestors evaluated before. A small
/// table: a node's entry gives way to a later node's of the same slot.
class RecentWorlds {
public:
  /// This thread's table.
  static RecentWorlds& OfThisThread();
  /// True and world set when the table holds node's transform at t for revision.
  bool Find(std::uint64_t node, std::uint64_t revision, TimeValue t, Matrix3& world) const;
  void Store(std::uint64_t node, std::uint64_t revision, TimeValue t, const Matrix3& world);

private:
  struct Entry {
    std::uint64_t node = 0; // 0: empty
    std::uint64_t revision = 0;
    TimeValue time = 0;
    Matrix3 world;
  };
  static constexpr std::size_t kSlots = 256; // a power of two
  std::array<Entry, kSlots> entries;
};

/// A serial number for a new node: never 0, never given twice in the process.
std::uint64_t NewNodeSerial();

} // namespace runtime
