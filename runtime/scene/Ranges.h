#pragma once
// Work over a long table split into contiguous ranges, on several threads when the table is long
// enough for that to pay.
#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace runtime {

/// Calls work(begin, end) for contiguous ranges covering [0, n), each once. From kRangeLength
/// items a range on, the ranges run on up to eight threads, the calling thread taking one; a
/// thread that cannot be started leaves its range, and those after it, to the calling thread.
/// work must not throw, and must only write what its own range owns.
template <class Work>
void ForEachRange(int n, const Work& work) {
  constexpr int kRangeLength = 1 << 16;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int parts = std::clamp(n / kRangeLength, 1, std::min(cores, 8));
  const auto bound = [&](int part) { return static_cast<int>(static_cast<long long>(n) * part / parts); };
  int firstLeft = parts; // the first range no thread took
  std::vector<std::jthread> threads;
  threads.reserve(static_cast<std::size_t>(parts - 1));
  for (int part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(work, bound(part), bound(part + 1));
    } catch (const std::system_error&) {
      firstLeft = part;
      break;
    }
  }
  work(0, bound(1));
  for (int part = firstLeft; part < parts; ++part) work(bound(part), bound(part + 1));
}

} // namespace runtime
