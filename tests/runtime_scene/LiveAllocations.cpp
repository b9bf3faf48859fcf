/*
 * Replaces the global allocation operators so that each block obtained raises one shared counter
 * and each block released lowers it. The many operator forms all lead into TryAllocate, directly
 * or through Allocate, and into Free, which keeps counting in one place. ExpectNoLeak reads that
 * counter around the second run of a body and compares. Blocks are counted, not bytes, and direct
 * calls to malloc stay invisible.
 */
#include "tests/runtime_scene/LiveAllocations.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

namespace {
// Initialized at compile time, so it is ready for allocations made by static constructors before
// main. It must never allocate itself, or operator new would call itself.
std::atomic<long> live{0};

void* TryAllocate(std::size_t size, std::size_t alignment = 0) noexcept {
  // malloc(0) may return null, which would look like a failure, while operator new has to return a
  // non-null pointer even for size 0.
  if (size == 0) size = 1;
  // aligned_alloc gets a size rounded up to a multiple of the alignment: 100 bytes at 64 become
  // 163 / 64 * 64 = 128.
  void* p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size);
  // A failed request is not counted, since no delete will follow it. Relaxed order is enough
  // because the counter guards no other data.
  if (p != nullptr) live.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void* Allocate(std::size_t size, std::size_t alignment = 0) {
  void* p = TryAllocate(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void Free(void* p) noexcept {
  // Deleting null is legal and must not lower the counter.
  if (p == nullptr) return;
  live.fetch_sub(1, std::memory_order_relaxed);
  // free accepts blocks from both malloc and aligned_alloc, so the delete forms can ignore size
  // and alignment.
  std::free(p);
}
}  // namespace

// Every form, so that no block is taken by one allocator and given back to another.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return TryAllocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return TryAllocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }

namespace runtime::testing {

long LiveAllocations() { return live.load(std::memory_order_relaxed); }

void ExpectNoLeak(const std::function<void()>& body) {
  body();
  const long before = LiveAllocations();
  body();
  EXPECT_EQ(LiveAllocations() - before, 0) << "blocks left allocated by one run";
}

}  // namespace runtime::testing
