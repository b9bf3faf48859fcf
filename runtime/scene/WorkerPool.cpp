/*
 * Spreads a batch of indexed calls over threads that sleep between batches. Run publishes the
 * batch under lock, wakes the workers and takes indices beside them through Drain; whichever
 * thread finishes the last call wakes Run.
 */
#include "runtime/scene/WorkerPool.h"

#include <sched.h>

#include <system_error>

namespace runtime {
namespace {

/// Set while this thread runs a job (a worker's, or the caller's share of a Run), so that a Run
/// from a job runs inline instead of waiting for the run it is part of.
thread_local bool inJob = false;

} // namespace

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool;
  return pool;
}

WorkerPool::~WorkerPool() {
  {
    // Set under lock, so a worker between testing its wait condition and sleeping cannot miss the
    // wake-up.
    const std::lock_guard<std::mutex> guard(lock);
    stopping = true;
  }
  wake.notify_all();
  for (std::thread& t : workers) t.join();
}

void WorkerPool::Start() {
  // Four usable processors give three workers, and Threads() then reports four.
  const int wanted = UsableProcessors() - 1;
  workers.reserve(static_cast<std::size_t>(wanted));
  for (int i = 0; i < wanted; ++i) {
    try {
      workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break; // a smaller pool
    }
  }
}

int WorkerPool::Threads() {
  std::call_once(started, [this] { Start(); });
  return static_cast<int>(workers.size()) + 1;
}

void WorkerPool::Run(int jobs, Job newJob, void* newContext) {
  if (jobs <= 0) return;
  if (inJob || Threads() == 1 || jobs == 1) {
    for (int i = 0; i < jobs; ++i) newJob(newContext, i);
    return;
  }
  const std::lock_guard<std::mutex> turn(runTurn);
  std::uint64_t run;
  {
    const std::lock_guard<std::mutex> guard(lock);
    job = newJob;
    context = newContext;
    count = jobs;
    next = 0;
    running = jobs;
    run = ++runNumber;
  }
  wake.notify_all();
  Drain(run);
  std::unique_lock<std::mutex> guard(lock);
  // Drain returns once no index is left to take, but workers may still be inside calls that use
  // newContext.
  finished.wait(guard, [&] { return running == 0; });
  job = nullptr;
  context = nullptr;
}

void WorkerPool::Drain(std::uint64_t run) {
  std::unique_lock<std::mutex> guard(lock);
  // A worker that arrives after the next Run was published leaves here with its old number; Work
  // then sees the new one and joins that run.
  while (runNumber == run && next < count) {
    const int index = next++;
    const Job current = job;
    void* const currentContext = context;
    guard.unlock();
    inJob = true;
    current(currentContext, index);
    inJob = false;
    guard.lock();
    // Untaken indices count too: with three jobs and one finished, running is 2, even if nobody
    // has started the others.
    if (--running == 0) finished.notify_all();
  }
}

void WorkerPool::Work() {
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> guard(lock);
  for (;;) {
    wake.wait(guard, [&] { return stopping || (runNumber != seen && next < count); });
    if (stopping) return;
    seen = runNumber;
    guard.unlock();
    Drain(seen);
    guard.lock();
  }
}

} // namespace runtime
