/*
 * Sizes and runs a short-lived group of threads that draw job indices from one shared atomic
 * counter, so uneven jobs balance themselves.
 */
#include "formats/assimp/ChildThreads.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/scene/WorkerPool.h"

namespace assimp {

int ThreadsFor(std::uint64_t items, std::uint64_t grain) {
  constexpr int kMostThreads = 8;
  const std::uint64_t worth = grain == 0 ? items : items / grain;
  // With a grain of 16384, 50000 keys are worth 3 threads and 1000 keys still get 1. The processor
  // count must be at least 1, as clamp needs ordered bounds.
  return static_cast<int>(std::clamp<std::uint64_t>(worth, 1, std::min(runtime::UsableProcessors(), kMostThreads)));
}

void OnThreads(std::size_t jobs, int threads, const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < jobs; i = next++) job(i);
  };
  std::vector<std::thread> others;
  const int wanted = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), std::max<std::size_t>(jobs, 1)));
  for (int t = 1; t < wanted; ++t) {
    try {
      others.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  // The caller works too, so every job runs even if no thread started.
  work();
  for (std::thread& t : others) t.join();
}

}  // namespace assimp
