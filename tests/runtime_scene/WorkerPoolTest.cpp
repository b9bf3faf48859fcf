// The host's worker threads: every job of a run exactly once, runs from jobs and from several
// threads at once, and a pool sized by the processors the process may use.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/scene/Ranges.h"
#include "runtime/scene/WorkerPool.h"

namespace runtime {
namespace {

struct Tally {
  std::vector<std::atomic<int>> calls;
  explicit Tally(int n) : calls(static_cast<std::size_t>(n)) {}
  static void Count(void* context, int index) { ++static_cast<Tally*>(context)->calls[static_cast<std::size_t>(index)]; }
  bool EachOnce() const {
    for (const auto& c : calls) {
      if (c.load() != 1) return false;
    }
    return true;
  }
};

TEST(WorkerPoolTest, EveryJobRunsOnce) {
  for (const int count : {0, 1, 2, 7, 1000}) {
    SCOPED_TRACE(count);
    Tally tally(count);
    WorkerPool::Shared().Run(count, &Tally::Count, &tally);
    EXPECT_TRUE(tally.EachOnce());
  }
}

TEST(WorkerPoolTest, RunFromAJobAndRunsFromTwoThreadsFinish) {
  struct Nested {
    std::vector<Tally> inner;
    static void Job(void* context, int index) {
      Tally& t = static_cast<Nested*>(context)->inner[static_cast<std::size_t>(index)];
      WorkerPool::Shared().Run(static_cast<int>(t.calls.size()), &Tally::Count, &t);
    }
  };
  Nested first, second;
  for (int i = 0; i < 16; ++i) {
    first.inner.emplace_back(50);
    second.inner.emplace_back(50);
  }
  std::thread other([&] { WorkerPool::Shared().Run(16, &Nested::Job, &second); });
  WorkerPool::Shared().Run(16, &Nested::Job, &first);
  other.join();
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(first.inner[static_cast<std::size_t>(i)].EachOnce()) << i;
    EXPECT_TRUE(second.inner[static_cast<std::size_t>(i)].EachOnce()) << i;
  }
}

TEST(WorkerPoolTest, RangesCoverATableOnceWhateverItsLength) {
  for (const int n : {0, 1, 65535, 65536 * 3 + 17}) {
    SCOPED_TRACE(n);
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(n));
    ForEachRange(n, [&](int begin, int end) {
      for (int i = begin; i < end; ++i) ++seen[static_cast<std::size_t>(i)];
    });
    int wrong = 0;
    for (const auto& s : seen) wrong += s.load() != 1;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(WorkerPoolTest, ProcessorsAreThoseTheAffinityAllows) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(UsableProcessors(), CPU_COUNT(&before));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableProcessors(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

} // namespace
} // namespace runtime
