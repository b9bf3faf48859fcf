#pragma once
// Storage for tables that grow to millions of keys. Filling a fresh table of a few hundred
// megabytes costs a page fault and a zeroed page per 4 KiB; a table of 4 MiB or more therefore
// asks for transparent huge pages, which cut those faults by a factor of 512 where the system
// leaves huge pages to the program (the common "madvise" setting). The advice covers only the
// whole 2 MiB stretches inside the block, so the resident size stays what the table uses. Where
// the advice is refused the table works as a plain one.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "runtime/scene/Ranges.h"

namespace runtime {

/// The size in bytes of the largest key-table block that could not be had since the last
/// ClearKeyTableShortfall; 0 when none failed. The module answers a host that ran out of memory
/// with a plain failure, so the host's front end reads this to say why.
std::size_t KeyTableShortfall();
void ClearKeyTableShortfall();
/// Records a block of `bytes` that could not be had.
void NoteKeyTableShortfall(std::size_t bytes);

template <class T>
struct LargeTableAllocator {
  using value_type = T;

  /// Blocks from this size on get the advice; below it the faults are too few to matter.
  static constexpr std::size_t kAdvisedBytes = std::size_t{4} << 20;

  LargeTableAllocator() = default;
  template <class U>
  LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
      NoteKeyTableShortfall(static_cast<std::size_t>(-1));
      throw std::bad_array_new_length();
    }
    const std::size_t bytes = n * sizeof(T);
    void* block = ::operator new(bytes, std::nothrow);
    if (block == nullptr) {
      NoteKeyTableShortfall(bytes);
      throw std::bad_alloc();
    }
    if (bytes >= kAdvisedBytes) Advise(block, bytes);
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) noexcept { ::operator delete(block); }

  friend bool operator==(const LargeTableAllocator&, const LargeTableAllocator&) { return true; }

private:
  static void Advise(void* block, std::size_t bytes) {
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kPage - 1);
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
};

/// A key table: a vector whose large blocks are backed by huge pages where the system allows.
template <class T>
using LargeTable = std::vector<T, LargeTableAllocator<T>>;

/// Faults in the pages of [block, block + bytes) ahead of their first write, on the calling
/// thread (PrefaultInRanges in Ranges.h spreads this over the worker threads). For storage about
/// to be written whole; a refusal leaves the pages to fault on first write.
void Populate(void* block, std::size_t bytes);

/// table.resize(n), the fresh storage of a table that grows from empty faulted in on the worker
/// threads first (PrefaultInRanges). Storage for exactly n elements: the table is sized once.
template <class T, class A>
void ResizeWhole(std::vector<T, A>& table, std::size_t n) {
  if (table.empty() && n > table.capacity()) {
    std::vector<T, A>().swap(table);
    table.reserve(n);
    PrefaultInRanges(table.data(), n * sizeof(T));
  }
  table.resize(n);
}

} // namespace runtime
