#pragma once
// The host utility library's growable table of plain values (trivially copyable records).
// Storage comes from malloc/realloc so that a failed allocation is reported, not thrown.
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <class T>
class Tab {
  static_assert(std::is_trivially_copyable_v<T>, "Tab holds plain values");

public:
  Tab() = default;
  Tab(const Tab&) = delete;
  Tab& operator=(const Tab&) = delete;
  ~Tab() { zfree(); }

  int Count() const { return count; }
  T& operator[](int i) { return items[i]; }
  const T& operator[](int i) const { return items[i]; }
  T* Addr(int i) { return items + i; }

  /// Inserts num elements copied from el at index at (at >= Count() appends). Capacity grows
  /// geometrically, so appending one element at a time is amortised constant time. Returns the
  /// index of the first inserted element, or -1 when memory cannot be obtained (the table is
  /// then unchanged).
  int TBInsertAt(int at, int num, const T* el) {
    if (num < 0 || at < 0) return -1;
    if (at > count) at = count;
    if (num > capacity - count && !Grow(num)) return -1;
    if (at < count) std::memmove(items + at + num, items + at, sizeof(T) * (count - at));
    if (num > 0) std::memcpy(items + at, el, sizeof(T) * num);
    count += num;
    return at;
  }
  /// Appends num elements; returns the index of the first, or -1 when memory cannot be obtained.
  int Append(int num, const T* el) { return TBInsertAt(count, num, el); }
  /// Reserves room for at least n elements; false when memory cannot be obtained.
  bool Reserve(int n) { return n <= capacity || Grow(n - count); }
  /// Makes the count n; elements past the old count hold whatever the storage holds until the
  /// caller writes them. false when n is negative or memory cannot be obtained (the table is then
  /// unchanged).
  bool SetCount(int n) {
    if (n < 0 || !Reserve(n)) return false;
    count = n;
    return true;
  }
  /// Releases the storage; the table is empty afterwards.
  void zfree() {
    std::free(items);
    items = nullptr;
    count = capacity = 0;
  }

private:
  bool Grow(int extra) {
    long long want = static_cast<long long>(count) + extra;
    long long next = capacity < 16 ? 16 : static_cast<long long>(capacity) * 2;
    if (next < want) next = want;
    const long long limit = 0x7FFFFFFF / static_cast<long long>(sizeof(T));
    if (want > limit) return false;
    if (next > limit) next = limit;
    void* grown = std::realloc(items, sizeof(T) * static_cast<std::size_t>(next));
    if (grown == nullptr) return false;
    items = static_cast<T*>(grown);
    capacity = static_cast<int>(next);
    return true;
  }

  T* items = nullptr;
  int count = 0;
  int capacity = 0;
};
