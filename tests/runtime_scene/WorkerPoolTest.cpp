// The host's worker threads: every job of a run exactly once, runs from jobs and from several
// threads at once, and a pool sized by the processors the process may use.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "runtime/scene/Ranges.h"
#include "runtime/scene/WorkerPool.h"

namespace runtime {
namespace {

// Worker pool jobs are a plain function taking a context pointer and an index, and here each one
// adds one to the atomic slot of its index. Once a run has returned, a slot at 0 means a lost job
// and one above 1 a repeated job. The range helpers are checked with the same kind of counting or
// against a serially computed answer, and the last test narrows the calling thread's affinity to
// see the processor count follow.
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
      // The outer job blocks here until its 50 inner jobs are done, so the pool must make progress
      // even when all its threads sit in such outer jobs.
      WorkerPool::Shared().Run(static_cast<int>(t.calls.size()), &Tally::Count, &t);
    }
  };
  Nested first, second;
  for (int i = 0; i < 16; ++i) {
    // Growing the vector moves tallies, so all are in place before a job takes a reference to one.
    first.inner.emplace_back(50);
    second.inner.emplace_back(50);
  }
  std::thread other([&] { WorkerPool::Shared().Run(16, &Nested::Job, &second); });
  WorkerPool::Shared().Run(16, &Nested::Job, &first);
  // Joined before the checks, since the other thread's run still writes to second until then.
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

// The first bad item is found whichever range holds it and whatever bad items later ranges hold.
TEST(WorkerPoolTest, TheFirstBadItemOfATableIsFoundInRanges) {
  struct Case {
    std::size_t n;
    std::vector<std::size_t> bad;
  };
  const std::size_t kLong = 65536 * 5 + 3;
  for (const Case& c : std::vector<Case>{{0, {}}, {10, {}}, {10, {9, 3}}, {kLong, {}}, {kLong, {kLong - 1}},
                                         {kLong, {300'000, 70'000, 200'000}}, {kLong, {0, 5}}}) {
    SCOPED_TRACE(testing::Message() << c.n << " items, " << c.bad.size() << " bad");
    std::vector<char> isBad(c.n, 0);
    for (std::size_t i : c.bad) isBad[i] = 1;
    const std::size_t expected = c.bad.empty() ? c.n : *std::min_element(c.bad.begin(), c.bad.end());
    // Bad items at 300000, 70000 and 200000 must give 70000; with none bad the result is the
    // length itself.
    EXPECT_EQ(FirstInRanges(c.n, [&](std::size_t i) { return isBad[i] != 0; }), expected);
  }
}

// Prefaulting a fresh table's room changes nothing it holds once filled.
TEST(WorkerPoolTest, APrefaultedTableHoldsWhatItIsFilledWith) {
  std::vector<int> table;
  table.reserve(5'000'000);
  // The table is still empty, but its reserved room is never reallocated by the pushes below, so
  // they fill the very memory touched here.
  PrefaultInRanges(table.data(), table.capacity() * sizeof(int));
  for (int i = 0; i < 5'000'000; ++i) table.push_back(i * 3);
  int wrong = 0;
  for (int i = 0; i < 5'000'000; ++i) wrong += table[static_cast<std::size_t>(i)] != i * 3;
  EXPECT_EQ(wrong, 0);
}

TEST(WorkerPoolTest, ProcessorsAreThoseTheAffinityAllows) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(UsableProcessors(), CPU_COUNT(&before));
  // Taken from the current mask because processor 0 may not be in it.
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableProcessors(), 1);
  // Put back so that later tests on this thread are not held to one processor; the EXPECT above
  // does not return early, so this is reached even if it fails.
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

} // namespace
} // namespace runtime
