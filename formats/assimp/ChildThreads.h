#pragma once
// Work of the reader spread over threads of its own. The reader runs in a forked child, where the
// host's worker pool has no threads (only the forking thread is copied), so it starts its own: at
// most eight, no more than the processors the process may run on, and none for work too small to
// pay for starting one.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace assimp {

/// Animation keys worth a thread of their own, for the work done on each key alone.
inline constexpr std::size_t kKeysForThread = 16384;

/// The threads for `items` of work when `grain` of them are worth a thread: from 1 to 8.
int ThreadsFor(std::uint64_t items, std::uint64_t grain);

/// Calls job(i) once for every i in [0, jobs), on up to `threads` threads (the caller's among
/// them) taking indices in turn; returns when every call has returned. job must not throw. A
/// thread that cannot be started leaves the work to the others.
void OnThreads(std::size_t jobs, int threads, const std::function<void(std::size_t)>& job);

}  // namespace assimp
