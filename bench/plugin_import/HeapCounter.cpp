// Counts the bytes the process holds from malloc, by standing in for the C library's allocation
// functions; everything in the process, the host and the module included, allocates through them.
#include "bench/plugin_import/HeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void* Counted(void* block) {
  if (block != nullptr) {
    const long long now = live.fetch_add(static_cast<long long>(malloc_usable_size(block))) +
                          static_cast<long long>(malloc_usable_size(block));
    long long high = peak.load();
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
  }
  return block;
}

void Uncount(void* block) {
  if (block != nullptr) live.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
}

} // namespace

extern "C" {

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }

void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }

void* realloc(void* block, std::size_t size) {
  Uncount(block);
  void* moved = __libc_realloc(block, size);
  if (moved == nullptr && size != 0) return Counted(block); // the old block stays
  return Counted(moved);
}

void free(void* block) {
  Uncount(block);
  __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* block = memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

} // extern "C"

namespace heap {

long long LiveBytes() { return live.load(); }

void ResetPeak() { peak.store(live.load()); }

long long PeakBytes() { return peak.load(); }

} // namespace heap
