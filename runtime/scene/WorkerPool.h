#pragma once
// The host's worker threads: one fixed set for the process, sized by the processors the process
// may run on (its CPU affinity, which taskset, cgroups' cpusets and container limits narrow),
// not by the processors the machine has.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace runtime {

/// The processors this process may run on, at least 1.
int UsableProcessors();

/// Threads started on first use, one fewer than the usable processors (the caller of Run is the
/// last one). Run hands out job indices one at a time, so jobs of uneven cost even out. A thread
/// that cannot be started leaves the pool smaller; a pool of one runs every job on the caller.
class WorkerPool {
public:
  using Job = void (*)(void* context, int index);

  /// The process's pool.
  static WorkerPool& Shared();

  /// The threads Run spreads jobs over, the caller's included.
  int Threads();
  /// Calls job(context, i) once for every i in [0, count), on the workers and the calling thread,
  /// in any order and at once; returns when every call has returned. job must not throw. Runs
  /// from several threads take turns; a Run from inside a job runs its jobs on that thread.
  void Run(int count, Job job, void* context);

  ~WorkerPool();

private:
  WorkerPool() = default;
  void Start();
  void Work();
  /// Takes and runs indices of the current run until none is left.
  void Drain(std::uint64_t run);

  std::once_flag started;
  std::mutex runTurn;        // one Run at a time
  std::mutex lock;           // guards everything below
  std::condition_variable wake;
  std::condition_variable finished;
  std::vector<std::thread> workers;
  std::uint64_t runNumber = 0; // moves on with every Run; a worker takes part in each once
  Job job = nullptr;
  void* context = nullptr;
  int count = 0;
  int next = 0;    // the next index to hand out
  int running = 0; // calls in progress or not yet taken
  bool stopping = false;
};

} // namespace runtime
